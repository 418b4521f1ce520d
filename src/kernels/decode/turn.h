// Moves pixels of 1, 2 or 4 bytes, at any alignment, to their places in a turned picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/geometry.h"

namespace xjpeg {

// Copies `count` pixels, the last one first.
void reverse_pixels(int pixel_bytes, const uint8_t* from, uint8_t* to, int count);

// Row y of the `size` pixels at `from` becomes column y at `to`. A stride may be negative.
void transpose_pixels(int pixel_bytes, const uint8_t* from, ptrdiff_t from_stride, Size size,
                      uint8_t* to, ptrdiff_t to_stride);

}  // namespace xjpeg
