// Puts blocks of coefficients into zig-zag order, as a progressive encode keeps them for its scans.
#pragma once

#include <cstdint>

namespace xjpeg {

// Reorders `count` blocks of 64 coefficients, row by row on entry, in place.
void to_zigzag(int16_t* blocks, uint32_t count);

// The same in plain C++: the form of every processor without a vector one, and its twin.
void portable_to_zigzag(int16_t* blocks, uint32_t count);

}  // namespace xjpeg
