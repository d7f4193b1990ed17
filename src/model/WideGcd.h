#pragma once
// The greatest common divisor of two 128-bit whole numbers (of agorot, or of a fraction's
// numerator and denominator), for reducing exact fractions.
namespace model {

__int128 wideGcd(__int128 a, __int128 b);

} // namespace model