// The forward DCT on NEON.
#include "kernels/encode/forward_dct.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include "kernels/encode/forward_dct_pass.h"
#include "pixel/zigzag.h"

namespace xjpeg {
namespace {

struct Neon {
  using Row = int16x8_t;
  struct Wide {
    int32x4_t low, high;
  };

  static Row load(const int16_t* row) { return vld1q_s16(row); }
  static void store(int16_t* row, Row values) { vst1q_s16(row, values); }
  static void zip(Row a, Row b, Row& low, Row& high) {
    const int16x8x2_t zipped = vzipq_s16(a, b);
    low = zipped.val[0];
    high = zipped.val[1];
  }
  static Wide dot(Row a, Row b, int16_t ka, int16_t kb) {
    return {vmlal_n_s16(vmull_n_s16(vget_low_s16(a), ka), vget_low_s16(b), kb),
            vmlal_n_s16(vmull_n_s16(vget_high_s16(a), ka), vget_high_s16(b), kb)};
  }
  static Wide add(Wide a, Wide b) { return {a.low + b.low, a.high + b.high}; }
  template <int kBits>
  static Row descale(Wide sum) {
    return vcombine_s16(vrshrn_n_s32(sum.low, kBits), vrshrn_n_s32(sum.high, kBits));
  }
};

}  // namespace

void neon_fdct_islow(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) fdct::transform_blocks<Neon>(blocks);
}

}  // namespace xjpeg
#endif
