// A library that a test preloads into the program it starts (LD_PRELOAD) to meet a full disk
// without filling one: each write to a file whose path contains the text of FULL_DISK_FILES
// (or ends with it, when the text ends with '$') fails as on a full disk (ENOSPC); every other
// write goes through. The program itself is not changed for it.
#include "PreloadCommon.h"

#include <cerrno>

namespace {

using preload::next;

bool onFullDisk(int fd)
{
    return preload::namedFile("FULL_DISK_FILES", fd);
}

// The write of the real function, or the failure of a full disk.
template <typename... Args>
ssize_t writeUnlessFull(ssize_t (*real)(int, Args...), int fd, Args... args)
{
    if (onFullDisk(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, args...);
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return writeUnlessFull(real, fd, buf, n);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return writeUnlessFull(real, fd, buf, n, at);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return writeUnlessFull(real, fd, buf, n, at);
}
