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
#include "kernels/encode/kernel_set.h"
#include "pixel/zigzag.h"

namespace xjpeg {
namespace {

using fdct::kOddWeights;

constexpr int kWeightsInRegister = 4;
constexpr uint8_t kMidSample = 128;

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
  // Eight samples, less 128.
  static Row load_samples(const uint8_t* row) {
    return vreinterpretq_s16_u16(vsubl_u8(vld1_u8(row), vdup_n_u8(kMidSample)));
  }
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

  // Divides as the quantiser does: the magnitude plus the correction, times the reciprocal, keeps
  // its top 16 bits shifted right by the shift. A magnitude of at most 2^15 and a correction of at
  // most half the largest divisor, 2040, leave the sum within 16 bits.
  static Row quantize(Row x, const uint16_t* divisors) {
    const uint16x8_t magnitude =
        vaddq_u16(vreinterpretq_u16_s16(vabsq_s16(x)), vld1q_u16(divisors + kCorrectionRow));
    const uint16x8_t reciprocal = vld1q_u16(divisors + kReciprocalRow);
    const uint32x4_t low = vmull_u16(vget_low_u16(magnitude), vget_low_u16(reciprocal));
#ifdef __aarch64__
    const uint32x4_t high = vmull_high_u16(magnitude, reciprocal);
    const uint16x8_t top = vuzp2q_u16(vreinterpretq_u16_u32(low), vreinterpretq_u16_u32(high));
#else
    const uint32x4_t high = vmull_u16(vget_high_u16(magnitude), vget_high_u16(reciprocal));
    const uint16x8_t top = vcombine_u16(vshrn_n_u32(low, 16), vshrn_n_u32(high, 16));
#endif
    const int16x8_t quotient = vreinterpretq_s16_u16(vshlq_u16(
        top, vnegq_s16(vld1q_s16(reinterpret_cast<const int16_t*>(divisors) + kShiftRow))));
    const int16x8_t sign = vshrq_n_s16(x, 15);
    return vsubq_s16(veorq_s16(quotient, sign), sign);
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

#ifdef __aarch64__
// The columns of 8 x 8 samples less 128. Turned as bytes, two rows to a register, they take half
// the instructions that turning 16-bit rows does.
XJPEG_INLINE void load_columns(const uint8_t* const* rows, uint32_t column, int16x8_t (&x)[8]) {
  uint8x16_t pairs[4];  // rows k and k + 4
  for (int k = 0; k < 4; ++k) {
    pairs[k] = vcombine_u8(vld1_u8(rows[k] + column), vld1_u8(rows[k + 4] + column));
  }
  // Rows 0 and 1 (4 and 5 in the upper half), and 2 and 3, of the even and odd columns.
  const uint16x8_t even01 = vreinterpretq_u16_u8(vtrn1q_u8(pairs[0], pairs[1]));
  const uint16x8_t odd01 = vreinterpretq_u16_u8(vtrn2q_u8(pairs[0], pairs[1]));
  const uint16x8_t even23 = vreinterpretq_u16_u8(vtrn1q_u8(pairs[2], pairs[3]));
  const uint16x8_t odd23 = vreinterpretq_u16_u8(vtrn2q_u8(pairs[2], pairs[3]));
  // Quads of rows 0 to 3 or 4 to 7: columns 0, 4, 0, 4; then 2, 6; 1, 5; and 3, 7.
  const uint32x4_t quads[] = {vreinterpretq_u32_u16(vtrn1q_u16(even01, even23)),
                              vreinterpretq_u32_u16(vtrn2q_u16(even01, even23)),
                              vreinterpretq_u32_u16(vtrn1q_u16(odd01, odd23)),
                              vreinterpretq_u32_u16(vtrn2q_u16(odd01, odd23))};
  // Whole columns, two to a register: 0 and 2, 4 and 6, 1 and 3, 5 and 7.
  const uint8x16_t columns[] = {vreinterpretq_u8_u32(vuzp1q_u32(quads[0], quads[1])),
                                vreinterpretq_u8_u32(vuzp2q_u32(quads[0], quads[1])),
                                vreinterpretq_u8_u32(vuzp1q_u32(quads[2], quads[3])),
                                vreinterpretq_u8_u32(vuzp2q_u32(quads[2], quads[3]))};
  constexpr int kFirst[] = {0, 4, 1, 5};
  const uint8x16_t mid = vdupq_n_u8(kMidSample);
  for (int i = 0; i < 4; ++i) {
    x[kFirst[i]] = vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(columns[i]), vget_low_u8(mid)));
    x[kFirst[i] + 2] = vreinterpretq_s16_u16(vsubl_high_u8(columns[i], mid));
  }
}
#endif

}  // namespace

void neon_fdct_islow(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) fdct::transform_blocks<Neon>(blocks);
}

void neon_transform_blocks(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                           int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, column += kBlockSide, blocks += kBlockSize) {
    Neon::Row x[kBlockSide];
#ifdef __aarch64__
    load_columns(rows, column, x);
#else
    for (int i = 0; i < kBlockSide; ++i) x[i] = Neon::load_samples(rows[i] + column);
    Neon::transpose(x);
#endif
    fdct::transform_columns<Neon, true>(x, blocks, divisors);
  }
}

}  // namespace xjpeg
#endif
