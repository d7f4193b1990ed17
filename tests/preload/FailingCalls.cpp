// A library that a test preloads into a program it starts (LD_PRELOAD) to make one step of a
// file's write fail, as a disk, a folder or the system would, without the program being changed:
// - FAILING_CALLS: the calls that fail, comma separated, each as NAME[=ERROR[:N]]: the N-th call
//   of that name on one of the files (the first when N is not given) fails with the error (by
//   name: ENOSPC, EIO, EACCES, EPERM, EROFS, EDQUOT, EOPNOTSUPP; EIO when none is given), and
//   the others go through, as in "open=EACCES,write=EIO:2". In place of an error, KILL ends the
//   process there (SIGKILL) and STOP stops it (SIGSTOP; the call goes through once it is
//   continued). The names: open (an open that creates a file), write (write and pwrite), fsync
//   (fsync and fdatasync), close, rename (rename and renameat2), fchown, fallocate (fallocate
//   and posix_fallocate), fsetxattr;
// - FAILING_FILES: the files they fail for: whose path contains the text (or ends with it, when
//   the text ends with '$'); for a rename, its new name;
// - FAILING_SHORT_WRITES=1: every write to such a file writes only the first half of its bytes
//   and reports so (a partial write).
// Every other call goes through. The variables are read at each call.
#include "PreloadCommon.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

using preload::next;

const char* const kCalls[] = {"open", "write", "fsync", "close", "rename", "fchown", "fallocate", "fsetxattr"};
constexpr int kCallCount = int(sizeof kCalls / sizeof kCalls[0]);

int errorNamed(const char* text, size_t len)
{
    static const struct {
        const char* name;
        int error;
    } names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES},        {"EPERM", EPERM},
                 {"EROFS", EROFS},   {"EDQUOT", EDQUOT}, {"EOPNOTSUPP", EOPNOTSUPP},
                 {"KILL", -SIGKILL}, {"STOP", -SIGSTOP}};
    for (const auto& n : names)
        if (std::strlen(n.name) == len && std::strncmp(text, n.name, len) == 0)
            return n.error;
    return EIO;
}

// How a call named in FAILING_CALLS fails: with which error, at which of its calls (from 1).
struct Failing {
    int error = 0;   // 0: the call is not named
    long at = 1;
};

Failing failingOf(const char* call)
{
    const char* calls = std::getenv("FAILING_CALLS");
    if (!calls)
        return {};
    const size_t len = std::strlen(call);
    for (const char* at = calls; *at;) {
        const char* end = std::strchr(at, ',');
        if (!end)
            end = at + std::strlen(at);
        const char* rest = at + len;
        if (size_t(end - at) >= len && std::strncmp(at, call, len) == 0 && (rest == end || *rest == '=')) {
            if (rest == end)
                return {EIO, 1};
            const char* colon = static_cast<const char*>(std::memchr(rest, ':', size_t(end - rest)));
            const char* errorEnd = colon ? colon : end;
            return {errorNamed(rest + 1, size_t(errorEnd - rest - 1)), colon ? std::atol(colon + 1) : 1};
        }
        at = *end ? end + 1 : end;
    }
    return {};
}

std::atomic<long> g_matchingCalls[kCallCount] = {};

std::atomic<long>& matchingCalls(const char* call)
{
    int i = 0;
    while (i + 1 < kCallCount && std::strcmp(kCalls[i], call) != 0)
        ++i;
    return g_matchingCalls[i];
}

// Whether this call of `call` fails, for the file `onFile` says whether it is one of
// FAILING_FILES: errno is then set.
template <typename OnFile>
bool fails(const char* call, OnFile onFile)
{
    const Failing failing = failingOf(call);
    if (!failing.error || !onFile())
        return false;
    if (++matchingCalls(call) != failing.at)
        return false;
    if (failing.error < 0) {   // a signal, not an error
        raise(-failing.error);
        return false;
    }
    errno = failing.error;
    return true;
}

bool failsOn(const char* call, int fd)
{
    return fails(call, [fd] { return preload::namedFile("FAILING_FILES", fd); });
}

bool failsOn(const char* call, const char* path)
{
    return fails(call, [path] { return preload::named("FAILING_FILES", path); });
}

// How many of `n` bytes a write to the file writes.
size_t writtenPart(int fd, size_t n)
{
    const char* shortWrites = std::getenv("FAILING_SHORT_WRITES");
    if (n < 2 || !shortWrites || std::strcmp(shortWrites, "1") != 0 || !preload::namedFile("FAILING_FILES", fd))
        return n;
    return n / 2;
}

// An open fails only where it would create the file.
bool openFails(const char* path, int flags)
{
    return (flags & O_CREAT) != 0 && failsOn("open", path);
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    DUNMAR_PRELOAD_MODE(flags, mode)
    return openFails(path, flags) ? -1 : real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    DUNMAR_PRELOAD_MODE(flags, mode)
    return openFails(path, flags) ? -1 : real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    DUNMAR_PRELOAD_MODE(flags, mode)
    return openFails(path, flags) ? -1 : real(dir, path, flags, mode);
}

extern "C" int openat64(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    DUNMAR_PRELOAD_MODE(flags, mode)
    return openFails(path, flags) ? -1 : real(dir, path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return failsOn("write", fd) ? -1 : real(fd, buf, writtenPart(fd, n));
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return failsOn("write", fd) ? -1 : real(fd, buf, writtenPart(fd, n), at);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return failsOn("write", fd) ? -1 : real(fd, buf, writtenPart(fd, n), at);
}

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    return failsOn("fsync", fd) ? -1 : real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    return failsOn("fsync", fd) ? -1 : real(fd);
}

// A close that fails has closed the descriptor all the same, as on Linux.
extern "C" int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    const bool failing = failsOn("close", fd);
    const int error = errno;
    const int result = real(fd);
    if (!failing)
        return result;
    errno = error;
    return -1;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return failsOn("rename", to) ? -1 : real(from, to);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group)
{
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    return failsOn("fchown", fd) ? -1 : real(fd, owner, group);
}

extern "C" int fallocate(int fd, int mode, off_t at, off_t n)
{
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
    return failsOn("fallocate", fd) ? -1 : real(fd, mode, at, n);
}

extern "C" int fallocate64(int fd, int mode, off64_t at, off64_t n)
{
    static const auto real = next<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    return failsOn("fallocate", fd) ? -1 : real(fd, mode, at, n);
}

// posix_fallocate answers with the error rather than through errno.
extern "C" int posix_fallocate(int fd, off_t at, off_t n)
{
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
    return failsOn("fallocate", fd) ? errno : real(fd, at, n);
}

extern "C" int posix_fallocate64(int fd, off64_t at, off64_t n)
{
    static const auto real = next<int (*)(int, off64_t, off64_t)>("posix_fallocate64");
    return failsOn("fallocate", fd) ? errno : real(fd, at, n);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return failsOn("rename", to) ? -1 : real(fromDir, from, toDir, to, flags);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return failsOn("fsetxattr", fd) ? -1 : real(fd, name, value, size, flags);
}
