// A library that a test preloads into the program it starts (LD_PRELOAD) to see that the program
// never takes SQLite's locks away from itself: closing any descriptor of a file drops every POSIX
// record lock the process holds on it. It notes which descriptors SQLite's library opens (open()
// called from it). Each close() of a descriptor of a file whose path ends with the text of
// KEPT_LOCKS_FILES (".cfx") is looked at before it happens: one called from outside SQLite's
// library while SQLite has the file open (a descriptor it opened on the same file is open), or
// one made while the process holds a POSIX lock on the file, is written as a line to the file
// KEPT_LOCKS_LOG. The close itself goes through. The program itself is not changed for it.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The path of the descriptor when it ends with the watched text, else empty.
bool watchedPath(int fd, char* path, size_t size)
{
    const char* ending = std::getenv("KEPT_LOCKS_FILES");
    if (!ending || !*ending || !std::getenv("KEPT_LOCKS_LOG"))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const size_t len = std::strlen(ending);
    return size_t(n) >= len && std::strcmp(path + n - len, ending) == 0;
}

// Whether this process holds a POSIX record lock on the file of the descriptor (/proc/locks).
bool lockedHere(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    char pid[32];
    std::snprintf(pid, sizeof pid, " %d ", int(getpid()));
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, locks))
        found = std::strstr(line, "POSIX") && !std::strstr(line, "->") && std::strstr(line, pid)
                && std::strstr(line, file);
    std::fclose(locks);
    return found;
}

bool fromSqlite(void* caller)
{
    Dl_info info {};
    return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libsqlite3");
}

// The descriptors SQLite's library has opened and not closed, by number.
constexpr int kDescriptors = 65536;
std::atomic<bool> openedBySqlite[kDescriptors];

void opened(int fd, bool bySqlite)
{
    if (fd >= 0 && fd < kDescriptors)
        openedBySqlite[fd] = bySqlite;
}

// Whether a descriptor other than fd that SQLite opened is open on fd's file.
bool sqliteHasOpen(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    for (int other = 0; other < kDescriptors; ++other) {
        struct stat o {};
        if (other != fd && openedBySqlite[other] && fstat(other, &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino)
            return true;
    }
    return false;
}

int modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, int) : 0;
}

// Writes what happened, with the calls that led to it (their libraries and names).
void note(const char* what, const char* path)
{
    const int log = open(std::getenv("KEPT_LOCKS_LOG"), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0)
        return;
    std::string line = std::to_string(getpid()) + ' ' + what + ": " + path;
    void* frames[12];
    const int depth = backtrace(frames, 12);
    for (int i = 1; i < depth; ++i) {
        Dl_info info {};
        dladdr(frames[i], &info);
        line += std::string("\n    ") + (info.dli_sname ? info.dli_sname : info.dli_fname ? info.dli_fname : "?");
    }
    line += '\n';
    (void)!write(log, line.data(), line.size());
    next<int (*)(int)>("close")(log);
}

} // namespace

namespace {

using Open = int (*)(const char*, int, ...);

// An open through the system's function, seen with the address it was called from.
int openSeen(Open real, const char* file, int flags, int mode, void* caller)
{
    const int fd = real(file, flags, mode);
    opened(fd, fromSqlite(caller));
    return fd;
}

} // namespace

extern "C" int open(const char* file, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<Open>("open");
    return openSeen(real, file, flags, mode, __builtin_return_address(0));
}

extern "C" int open64(const char* file, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<Open>("open64");
    return openSeen(real, file, flags, mode, __builtin_return_address(0));
}

extern "C" int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    char path[4096];
    if (watchedPath(fd, path, sizeof path)) {
        if (lockedHere(fd))
            note("closed under a lock of this process", path);
        else if (!fromSqlite(__builtin_return_address(0)) && sqliteHasOpen(fd))
            note("closed outside SQLite while SQLite has the file open", path);
    }
    opened(fd, false);
    return real(fd);
}
