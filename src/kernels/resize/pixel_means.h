// The means of squares of four-byte pixels, which halve RGBA-like pictures.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// Writes `count` pixels, each byte the mean of the same byte of a square of 2 x 2 pixels, rounded
// down: pixels 2n and 2n + 1 of `upper` and of `lower` make output n. The bytes that `opaque` sets
// are set in every output, for the alpha of formats that have one.
void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       uint32_t opaque);

// Whether halve_pixel_words has a hand-written form here; the compiler vectorises the resizers'
// own word loop well enough for the other processors.
#ifdef XJPEG_KERNELS_NEON
inline constexpr bool kPixelMeansHaveAKernel = true;
#else
inline constexpr bool kPixelMeansHaveAKernel = false;
#endif

namespace portable {
void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       uint32_t opaque);
}
#ifdef XJPEG_KERNELS_NEON
namespace neon {
void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       uint32_t opaque);
}
#endif

}  // namespace xjpeg
