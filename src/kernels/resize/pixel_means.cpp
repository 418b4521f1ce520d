// The plain loop of the pixel means, and the choice of their form.
#include "kernels/resize/pixel_means.h"

#include <cstddef>

namespace xjpeg {
namespace {

// Halves rows of four-byte pixels by averaging squares of 2 x 2, with one byte of each output
// pixel forced to 0xFF. NEON is chosen when compiling, AVX2 by a flag set as the library loads,
// and the plain loop serves the rest. The vector forms also hand it rows shorter than one of their
// steps.
constexpr size_t kPixelBytes = 4;

XJPEG_INLINE void means_loop(const uint8_t* __restrict upper, const uint8_t* __restrict lower,
                             uint8_t* __restrict out, uint32_t count, int alpha) {
  for (uint32_t n = 0; n < count; ++n) {
    const uint8_t* above = upper + 2 * kPixelBytes * n;
    const uint8_t* below = lower + 2 * kPixelBytes * n;
    for (uint32_t byte = 0; byte < kPixelBytes; ++byte) {
      // For byte 0 of output 1 this adds bytes 8 and 12 of each row.
      const uint32_t sum =
          above[byte] + above[byte + kPixelBytes] + below[byte] + below[byte + kPixelBytes];
      out[kPixelBytes * n + byte] =
          static_cast<uint8_t>(byte == static_cast<uint32_t>(alpha) ? 0xFF : sum / 4);
    }
  }
}

}  // namespace

#ifdef XJPEG_KERNELS_X86
// Until this initialiser has run the flag reads false, so an earlier caller gets the plain loop.
const bool kAvx2Halves = has_avx2_when_loading();
#endif

void portable::halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                                 uint32_t count, int alpha) {
  vectorized<means_loop>(upper, lower, out, count, alpha);
}

void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       int alpha) {
#ifdef XJPEG_KERNELS_NEON
  neon::halve_pixel_words(upper, lower, out, count, alpha);
#else
#ifdef XJPEG_KERNELS_X86
  if (kAvx2Halves) return avx2::halve_pixel_words(upper, lower, out, count, alpha);
#endif
  portable::halve_pixel_words(upper, lower, out, count, alpha);
#endif
}

}  // namespace xjpeg
