#pragma once
// Forms are laid out in twips, fifteen to a pixel on the screens the program knows.

namespace platform {

constexpr int twipsPerPixel = 15;

// A length in twips as pixels, to the nearest pixel.
constexpr int pixels(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
// A length in twips as the whole pixels it covers (the part of a pixel left over is dropped).
constexpr int wholePixels(int twips) { return twips / twipsPerPixel; }

} // namespace platform
