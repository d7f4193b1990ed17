/*
 * Asks the kernel to back the whole 2 MiB blocks inside a byte range with huge pages.
 */
#include "platform/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void prepareLargeFill(const void* start, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const auto to = from + bytes;
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    // The start rounds up and the end down: for 3 MiB to 7 MiB, 4 to 6 MiB is advised.
    const std::uintptr_t largeFrom = (from + large - 1) & ~(large - 1);
    const std::uintptr_t largeTo = to & ~(large - 1);
    if (largeTo > largeFrom)
        madvise(reinterpret_cast<void*>(largeFrom), largeTo - largeFrom, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace platform
