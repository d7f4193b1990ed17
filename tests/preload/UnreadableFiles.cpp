// A library that a test preloads into the program it starts (LD_PRELOAD) to meet files that are
// there but cannot be opened, also when the tests run as root (whom mode bits do not stop): each
// open of a file whose path contains the text of UNREADABLE_FILES (or ends with it, when the text
// ends with '$') fails as when the process has as many files open as it may (EMFILE); every other
// open goes through, so a file written beside it and renamed over it is written. The program
// itself is not changed for it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool unreadable(const char* path)
{
    const char* pattern = std::getenv("UNREADABLE_FILES");
    if (!pattern || !*pattern || !path)
        return false;
    size_t len = std::strlen(pattern);
    if (pattern[len - 1] != '$')
        return std::strstr(path, pattern) != nullptr;
    --len;
    const size_t n = std::strlen(path);
    return n >= len && std::strncmp(path + n - len, pattern, len) == 0;
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument of an open that creates a file.
bool takesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

#define DUNMAR_REFUSE(path, failed)                                                                \
    if (unreadable(path)) {                                                                        \
        errno = EMFILE;                                                                            \
        return failed;                                                                             \
    }

// The mode the open's last argument carries, read where its flags say that there is one.
#define DUNMAR_MODE(flags, mode)                                                                   \
    mode_t mode = 0;                                                                               \
    if (takesMode(flags)) {                                                                        \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = mode_t(va_arg(args, int));                                                          \
        va_end(args);                                                                              \
    }

extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_MODE(flags, mode)
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_MODE(flags, mode)
    return real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_MODE(flags, mode)
    return real(dir, path, flags, mode);
}

extern "C" int openat64(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_MODE(flags, mode)
    return real(dir, path, flags, mode);
}

// What a program built with _FORTIFY_SOURCE calls instead of open.
extern "C" int __open_2(const char* path, int flags)
{
    static const auto real = next<int (*)(const char*, int)>("__open_2");
    DUNMAR_REFUSE(path, -1)
    return real(path, flags);
}

extern "C" int __open64_2(const char* path, int flags)
{
    static const auto real = next<int (*)(const char*, int)>("__open64_2");
    DUNMAR_REFUSE(path, -1)
    return real(path, flags);
}

extern "C" FILE* fopen(const char* path, const char* mode)
{
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    DUNMAR_REFUSE(path, nullptr)
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode)
{
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    DUNMAR_REFUSE(path, nullptr)
    return real(path, mode);
}
