// The pixel means on NEON, where the compiler leaves the resizers' word loop scalar on arm64.
#include "kernels/resize/pixel_means.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

namespace xjpeg::neon {

void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       uint32_t opaque) {
  constexpr uint32_t kStep = 8;  // outputs, from 16 pixels of each row
  constexpr int kPixelBytes = 4;
  uint8x8x4_t set;
  for (int byte = 0; byte < kPixelBytes; ++byte) {
    set.val[byte] = vdup_n_u8(static_cast<uint8_t>(opaque >> 8 * byte));
  }
  const uint8_t* const end = out + kPixelBytes * (count - count % kStep);
  for (; out != end; upper += 2 * kPixelBytes * kStep, lower += 2 * kPixelBytes * kStep,
                     out += kPixelBytes * kStep) {
    // Each register holds one byte of 16 pixels, so that neighbours add pairwise.
    const uint8x16x4_t above = vld4q_u8(upper);
    const uint8x16x4_t below = vld4q_u8(lower);
    uint8x8x4_t means;
    for (int byte = 0; byte < kPixelBytes; ++byte) {
      const uint16x8_t sums = vpadalq_u8(vpaddlq_u8(above.val[byte]), below.val[byte]);
      means.val[byte] = vorr_u8(vshrn_n_u16(sums, 2), set.val[byte]);
    }
    vst4_u8(out, means);
  }
  portable::halve_pixel_words(upper, lower, out, count % kStep, opaque);
}

}  // namespace xjpeg::neon
#endif
