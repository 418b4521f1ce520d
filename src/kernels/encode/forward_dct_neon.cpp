// The forward DCT on NEON.
//
// Every multiplier is a lane of three constant registers, so that each product is one
// multiply-by-lane instruction, and each odd output one chain of multiply-accumulates.
#include "kernels/encode/forward_dct.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <cstddef>
#include <iterator>

#include "kernels/encode/forward_dct_pass.h"
#include "pixel/zigzag.h"

namespace xjpeg {
namespace {

using fdct::kOddWeights;

constexpr int kWeightsInRegister = 4;

// The twelve distinct weights of the transform, four to a register.
alignas(16) constexpr int16_t kWeights[] = {
    fdct::kEvenOuter,  fdct::kEven,       fdct::kEvenInner,  fdct::kOdd,
    kOddWeights[0][0], kOddWeights[1][1], kOddWeights[2][2], kOddWeights[3][3],
    fdct::kOdd02,      fdct::kOdd13,      kOddWeights[0][3], kOddWeights[1][2],
};

constexpr int place_of(int weight) {
  for (size_t i = 0; i < std::size(kWeights); ++i) {
    if (kWeights[i] == weight) return static_cast<int>(i);
  }
  return -1;
}

struct Neon {
  using Row = int16x8_t;
  struct Wide {
    int32x4_t low, high;
  };

  static Row load(const int16_t* row) { return vld1q_s16(row); }
  static void store(int16_t* row, Row values) { vst1q_s16(row, values); }

  // The register that holds `weight`, and its lane there. The compiler loads each register once.
  template <int kWeight>
  static int16x4_t weights() {
    static_assert(place_of(kWeight) >= 0);
    return vld1_s16(&kWeights[place_of(kWeight) / kWeightsInRegister * kWeightsInRegister]);
  }
  template <int kWeight>
  static constexpr int kLane = place_of(kWeight) % kWeightsInRegister;

  template <int kA, int kB>
  static Wide dot(Row a, Row b) {
    constexpr int kLaneA = kLane<kA>;
    const Wide product = {vmull_lane_s16(vget_low_s16(a), weights<kA>(), kLaneA),
#ifdef __aarch64__
                          vmull_high_lane_s16(a, weights<kA>(), kLaneA)};
#else
                          vmull_lane_s16(vget_high_s16(a), weights<kA>(), kLaneA)};
#endif
    return multiply_add<kB>(product, b);
  }
  template <int kA, int kB>
  static Wide add_dot(Wide sum, Row a, Row b) {
    return multiply_add<kB>(multiply_add<kA>(sum, a), b);
  }
  template <int kWeight>
  static Wide multiply_add(Wide sum, Row a) {
    constexpr int kLaneOf = kLane<kWeight>;
    return {vmlal_lane_s16(sum.low, vget_low_s16(a), weights<kWeight>(), kLaneOf),
#ifdef __aarch64__
            vmlal_high_lane_s16(sum.high, a, weights<kWeight>(), kLaneOf)};
#else
            vmlal_lane_s16(sum.high, vget_high_s16(a), weights<kWeight>(), kLaneOf)};
#endif
  }
  template <int kBits>
  static Row descale(Wide sum) {
    return vcombine_s16(vrshrn_n_s32(sum.low, kBits), vrshrn_n_s32(sum.high, kBits));
  }

  // Transposes 2 x 2 squares of values, then of pairs, then of quads.
  static void transpose(Row (&x)[8]) {
    for (int i = 0; i < 8; i += 2) {
      const int16x8x2_t pair = vtrnq_s16(x[i], x[i + 1]);
      x[i] = pair.val[0];
      x[i + 1] = pair.val[1];
    }
    for (int i : {0, 1, 4, 5}) {
      const int32x4x2_t quad =
          vtrnq_s32(vreinterpretq_s32_s16(x[i]), vreinterpretq_s32_s16(x[i + 2]));
      x[i] = vreinterpretq_s16_s32(quad.val[0]);
      x[i + 2] = vreinterpretq_s16_s32(quad.val[1]);
    }
    for (int i = 0; i < 4; ++i) {
      const Row low = x[i], high = x[i + 4];
#ifdef __aarch64__
      const int64x2_t wide_low = vreinterpretq_s64_s16(low),
                      wide_high = vreinterpretq_s64_s16(high);
      x[i] = vreinterpretq_s16_s64(vtrn1q_s64(wide_low, wide_high));
      x[i + 4] = vreinterpretq_s16_s64(vtrn2q_s64(wide_low, wide_high));
#else
      // Whole d registers: no instruction when the allocator can pair them up.
      x[i] = vcombine_s16(vget_low_s16(low), vget_low_s16(high));
      x[i + 4] = vcombine_s16(vget_high_s16(low), vget_high_s16(high));
#endif
    }
  }
};

}  // namespace

void neon_fdct_islow(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) fdct::transform_blocks<Neon>(blocks);
}

}  // namespace xjpeg
#endif
