// The corner transform on NEON. The column pass runs on the corner's four columns at once; the row
// pass makes each row's eight samples from its four inputs by lane-indexed multiply-adds, so that
// neither pass needs a transpose. All sums are in 32 bits and exact, and the narrowings between
// and after the passes round and saturate as libjpeg-turbo's NEON kernel does.
#include "kernels/decode/corner_idct.h"

#ifdef XJPEG_KERNELS_NEON

#include <arm_neon.h>

#include "kernels/decode/block_idct.h"
#include "kernels/decode/idct_passes.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

constexpr int kCorner = 4;

constexpr int kFirstDrop = kConstantBits - kKeptBits;
constexpr int kSecondDrop = kConstantBits + kKeptBits + kGainBits;

// The row pass keeps the upper half of each 32-bit sum, then drops the rest with rounding: the
// same as one rounded shift, since the floor of a floor is the floor of the whole quotient.
constexpr int kHalfBits = 16;
constexpr int kLastDrop = kSecondDrop - kHalfBits;
static_assert(kLastDrop > 0);

// The level shift, in the units of the half-sums: added to every row's even part, so that the
// unsigned narrowing centres the samples and clamps them to 0..255 at once. A row's inputs are
// below 2^15 and the magnitudes of its constants sum to less than 40000, so a half-sum stays below
// 20000 and this cannot wrap it.
constexpr int32_t kCentre = int32_t{kLevelShift} << (kLastDrop + kHalfBits);

// The eight-point transform's constants where inputs 4 to 7 are zero, 13 fractional bits. Output
// i of a line is even[i] + odd[i], output 7 - i is even[i] - odd[i], where
//   even[i] = 8192 x0 + even2[i] x2,   odd[i] = odd1[i] x1 + odd3[i] x3.
// The column pass takes them one at a time, as lanes of the first three vectors: even2[0] and
// even2[1] (the others are their negatives), then odd1, then odd3. The row pass takes even2, odd1
// and odd3 whole, as the last three.
constexpr int kVectors = 6;
alignas(16) constexpr int16_t kConstants[kVectors][kCorner] = {
    {10703, 4433, 11363, 9633},   {6437, 2260, 9633, -2259}, {-11362, -6436, 0, 0},
    {10703, 4433, -4433, -10703}, {11363, 9633, 6437, 2260}, {9633, -2259, -11362, -6436}};
enum Lane { kFar, kNear, kOdd10, kOdd11, kOdd12, kOdd13, kOdd30, kOdd31, kOdd32, kOdd33 };

XJPEG_INLINE void load_constants(int16x4_t* to) {
  for (int pair = 0; pair < kVectors; pair += 2) {
    const int16x8_t both = vld1q_s16(kConstants[pair]);
    to[pair] = vget_low_s16(both);
    to[pair + 1] = vget_high_s16(both);
  }
}

struct LaneConstants {
  const int16x4_t* v;
  template <int Index>
  XJPEG_INLINE int32x4_t times(int16x4_t x) const {
    return vmull_lane_s16(x, v[Index / kCorner], Index % kCorner);
  }
  template <int Index>
  XJPEG_INLINE int32x4_t plus(int32x4_t sum, int16x4_t x) const {
    return vmlal_lane_s16(sum, x, v[Index / kCorner], Index % kCorner);
  }
};

// Whether every coefficient outside the corner is zero, and some lies below its first row. Hands
// back the corner's rows when so.
XJPEG_INLINE bool takes(const int16_t* coef, int16x4_t* corner) {
  const int16x8_t row0 = vld1q_s16(coef), row1 = vld1q_s16(coef + kBlockSide),
                  row2 = vld1q_s16(coef + 2 * kBlockSide), row3 = vld1q_s16(coef + 3 * kBlockSide);
  const int16x8_t bottom =
      vorrq_s16(vorrq_s16(vld1q_s16(coef + 4 * kBlockSide), vld1q_s16(coef + 5 * kBlockSide)),
                vorrq_s16(vld1q_s16(coef + 6 * kBlockSide), vld1q_s16(coef + 7 * kBlockSide)));
  const int16x8_t below = vorrq_s16(vorrq_s16(row1, row2), row3);
  const int16x4_t outside = vorr_s16(vget_high_s16(vorrq_s16(below, row0)),
                                     vorr_s16(vget_low_s16(bottom), vget_high_s16(bottom)));
  if (vget_lane_u64(vreinterpret_u64_s16(outside), 0) != 0 ||
      vget_lane_u64(vreinterpret_u64_s16(vget_low_s16(below)), 0) == 0) {
    return false;
  }
  corner[0] = vget_low_s16(row0);
  corner[1] = vget_low_s16(row1);
  corner[2] = vget_low_s16(row2);
  corner[3] = vget_low_s16(row3);
  return true;
}

// The column pass over the corner's four columns, dequantised in 16 bits as libjpeg-turbo's
// kernels do: out[r] holds row r of columns 0 to 3, narrowed with rounding and wrapping, as that
// library's NEON kernel narrows.
XJPEG_INLINE void column_pass(const int16x4_t* corner, const int16_t* multipliers,
                              const int16x4_t* constants, int16x4_t* out) {
  const LaneConstants k{constants};
  int16x4_t x[kCorner];
  for (int v = 0; v < kCorner; ++v) {
    x[v] = vmul_s16(corner[v], vld1_s16(multipliers + v * kBlockSide));
  }
  const int32x4_t dc = vshll_n_s16(x[0], kConstantBits);
  const int32x4_t far = k.times<kFar>(x[2]), near = k.times<kNear>(x[2]);
  const int32x4_t even[] = {vaddq_s32(dc, far), vaddq_s32(dc, near), vsubq_s32(dc, near),
                            vsubq_s32(dc, far)};
  const int32x4_t odd[] = {
      k.plus<kOdd30>(k.times<kOdd10>(x[1]), x[3]), k.plus<kOdd31>(k.times<kOdd11>(x[1]), x[3]),
      k.plus<kOdd32>(k.times<kOdd12>(x[1]), x[3]), k.plus<kOdd33>(k.times<kOdd13>(x[1]), x[3])};
  for (int i = 0; i < kCorner; ++i) {
    out[i] = vrshrn_n_s32(vaddq_s32(even[i], odd[i]), kFirstDrop);
    out[kBlockSide - 1 - i] = vrshrn_n_s32(vsubq_s32(even[i], odd[i]), kFirstDrop);
  }
}

// One row's eight samples from its four inputs, lanes 0 to 3 of `in`.
XJPEG_INLINE uint8x8_t row_pass(int16x4_t in, const int16x4_t* k) {
  const int32x4_t centred =
      vmlal_lane_s16(vdupq_n_s32(kCentre), vdup_n_s16(1 << kConstantBits), in, 0);
  const int32x4_t even = vmlal_lane_s16(centred, k[0], in, 2);
  const int32x4_t odd = vmlal_lane_s16(vmull_lane_s16(k[1], in, 1), k[2], in, 3);
  // Outputs 0 to 3, and 7 down to 4, in the upper halves of their sums.
  const int16x4_t left = vaddhn_s32(even, odd);
  const int16x4_t right = vrev64_s16(vsubhn_s32(even, odd));
  return vqrshrun_n_s16(vcombine_s16(left, right), kLastDrop);
}

// Transforms the block and returns true if takes() does, else writes nothing and returns false.
XJPEG_INLINE bool transform(const void* table, const int16_t* coef, uint8_t* const* rows,
                            uint32_t column) {
  int16x4_t corner[kCorner], lines[kBlockSide];
  if (!takes(coef, corner)) return false;
  int16x4_t constants[kVectors];
  load_constants(constants);
  column_pass(corner, static_cast<const int16_t*>(table), constants, lines);
  for (int r = 0; r < kBlockSide; ++r) {
    vst1_u8(rows[r] + column, row_pass(lines[r], constants + kVectors / 2));
  }
  return true;
}

}  // namespace

bool neon::corner_idct(const void* table, const int16_t* coef, uint8_t* const* rows,
                       uint32_t column) {
  return transform(table, coef, rows, column);
}

void neon::corner_or_accurate(const void* table, const int16_t* coef, uint8_t* const* rows,
                              uint32_t column) {
  if (!transform(table, coef, rows, column)) jsimd_idct_islow_neon(table, coef, rows, column);
}

}  // namespace xjpeg

#endif
