// A library that a test preloads into the program it starts (LD_PRELOAD) to meet files that are
// there but cannot be opened, also when the tests run as root (whom mode bits do not stop): each
// open of a file whose path contains the text of UNREADABLE_FILES (or ends with it, when the text
// ends with '$') fails as when the process has as many files open as it may (EMFILE); every other
// open goes through, so a file written beside it and renamed over it is written. The program
// itself is not changed for it.
#include "PreloadCommon.h"

#include <cerrno>

namespace {

using preload::next;

bool unreadable(const char* path)
{
    return preload::named("UNREADABLE_FILES", path);
}

} // namespace

#define DUNMAR_REFUSE(path, failed)                                                                \
    if (unreadable(path)) {                                                                        \
        errno = EMFILE;                                                                            \
        return failed;                                                                             \
    }

extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_PRELOAD_MODE(flags, mode)
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_PRELOAD_MODE(flags, mode)
    return real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_PRELOAD_MODE(flags, mode)
    return real(dir, path, flags, mode);
}

extern "C" int openat64(int dir, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    DUNMAR_REFUSE(path, -1)
    DUNMAR_PRELOAD_MODE(flags, mode)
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
