// The encoder's row loops that the compiler does not vectorise well for NEON.
#include "kernels/encode/row_loops.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <cstddef>

namespace xjpeg::neon {

void average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count) {
  constexpr uint32_t kStep = 16;  // outputs, from 32 samples of each row
  // 1 for the even outputs and 2 for the odd ones, as 16-bit lanes.
  const uint16x8_t bias = vreinterpretq_u16_u32(vdupq_n_u32(2 << 16 | 1));
  uint32_t x = 0;
  for (; x + kStep <= count; x += kStep) {
    const uint8_t* above = upper + 2 * x;
    const uint8_t* below = lower + 2 * x;
    const uint16x8_t first = vpadalq_u8(vpadalq_u8(bias, vld1q_u8(above)), vld1q_u8(below));
    const uint16x8_t second =
        vpadalq_u8(vpadalq_u8(bias, vld1q_u8(above + kStep)), vld1q_u8(below + kStep));
    vst1q_u8(out + x, vcombine_u8(vshrn_n_u16(first, 2), vshrn_n_u16(second, 2)));
  }
  // An even start keeps the biases in step.
  portable::average_2x2(upper + 2 * x, lower + 2 * x, out + x, count - x);
}

}  // namespace xjpeg::neon
#endif
