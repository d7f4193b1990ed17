#pragma once
// Memory that a load fills at once (a file's lines): the system is asked to back it with large
// pages and to provide it before it is filled, so that filling it does not stop at every 4 KiB
// page for the system to provide one (costly on virtual machines). Only the whole pages inside
// the given bytes are advised; where the system does not know the advice nothing changes.
#include <cstddef>

namespace platform {

void prepareLargeFill(const void* start, std::size_t bytes);

} // namespace platform
