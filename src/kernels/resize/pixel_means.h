// The means of squares of four-byte pixels, which halve RGBA-like pictures.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"
#include "kernels/resize/hand_written.h"

namespace xjpeg {

// Writes `count` pixels, each byte the mean of the same byte of a square of 2 x 2 pixels, rounded
// down: pixels 2n and 2n + 1 of `upper` and of `lower` make output n. Byte `alpha` (0 to 3) of
// every output is 0xFF instead, for the alpha of the formats, which all have one.
using HalvePixelWordsFn = void(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                               uint32_t count, int alpha);

HalvePixelWordsFn halve_pixel_words;
namespace portable {
HalvePixelWordsFn halve_pixel_words;
}
#ifdef XJPEG_KERNELS_NEON
namespace neon {
HalvePixelWordsFn halve_pixel_words;
}
#endif
#ifdef XJPEG_KERNELS_X86
namespace avx2 {
HalvePixelWordsFn halve_pixel_words;
}
#endif

}  // namespace xjpeg
