#pragma once
// What the preloaded libraries share: the files a variable names, the real function they stand
// in front of, and the mode argument of an open.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace preload {

// Whether the path is one the variable names: its path contains the variable's text, or ends
// with it when the text ends with '$'. An unset or empty variable names none.
inline bool named(const char* variable, const char* path)
{
    const char* pattern = std::getenv(variable);
    if (!pattern || !*pattern || !path)
        return false;
    size_t len = std::strlen(pattern);
    if (pattern[len - 1] != '$')
        return std::strstr(path, pattern) != nullptr;
    --len;
    const size_t n = std::strlen(path);
    return n >= len && std::strncmp(path + n - len, pattern, len) == 0;
}

// The same for the file an open descriptor is of.
inline bool namedFile(const char* variable, int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return named(variable, path);
}

// The real function the library's one of that name stands in front of.
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether an open with these flags takes a mode argument.
inline bool takesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace preload

// The mode the open's last argument carries, read where its flags say that there is one.
#define DUNMAR_PRELOAD_MODE(flags, mode)                                                           \
    mode_t mode = 0;                                                                               \
    if (preload::takesMode(flags)) {                                                               \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = mode_t(va_arg(args, int));                                                          \
        va_end(args);                                                                              \
    }
