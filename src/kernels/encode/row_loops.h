// Loops that turn rows of input pixels into rows of samples. The compiler vectorises them; each
// touches exactly the bytes that its count implies.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// Averages 2 x 2 samples into `count` outputs. The rounding bias alternates between 1 and 2, so
// that halves do not all drift upwards.
void average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count);

// The plain loop of average_2x2, which is its only form but on NEON.
namespace portable {
void average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count);
}
#ifdef XJPEG_KERNELS_NEON
namespace neon {
void average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count);
}
#endif

// Separates `count` byte pairs.
void split_pairs(const uint8_t* pairs, uint8_t* first, uint8_t* second, uint32_t count);

// Separates `count` groups Y, U, Y, V.
void split_yuyv(const uint8_t* groups, uint8_t* y, uint8_t* u, uint8_t* v, uint32_t count);

// RGB565 and RGB888 are converted with 12-bit weights of their own, not by the JFIF formulas.
void rgb565_to_luma(const uint8_t* pixels, uint8_t* y, uint32_t count);
void rgb888_to_luma(const uint8_t* pixels, uint8_t* y, uint32_t count);

// The chroma of the average of each of `count` squares of 2 x 2 pixels.
void rgb565_to_chroma(const uint8_t* upper, const uint8_t* lower, uint8_t* cb, uint8_t* cr,
                      uint32_t count);

// The chroma of the pixels 0, 2, 4 and so on, `count` of them.
void rgb888_to_chroma(const uint8_t* pixels, uint8_t* cb, uint8_t* cr, uint32_t count);

}  // namespace xjpeg
