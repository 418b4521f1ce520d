// The 4x4 and 8x4 inverse DCTs on NEON: what a decode at 1/2 runs for nearly every block, 8x4 where
// the chroma is half as wide as the luma.
//
// They run the transforms of idct_passes.h in 32-bit lanes that wrap, as the portable kernels of
// the decoder do, and differ only in how they load and store: one widening multiply for four
// coefficients, and the samples narrowed, clamped and put in row order by a table look-up.
#include "kernels/decode/block_idct.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <cstring>

#include "kernels/decode/idct_passes.h"
#include "pixel/color.h"

namespace xjpeg::neon {
namespace {

constexpr int kRows = 4;  // of samples, and of the coefficients that make them

// The column pass keeps kKeptBits fractional bits and the row pass adds kConstantBits. Half of the
// lowest place that the output keeps, added before the row pass, rounds every output.
constexpr int kDropped = kKeptBits + kConstantBits + kGainBits;
constexpr uint32_t kRowBias = 1u << (kDropped - kConstantBits - 1);

// The clamp reads this many bits above the dropped ones as a signed number, as the decoder's range
// table does.
constexpr int kIndexBits = 10;

XJPEG_INLINE Lanes dequantised(const int16_t* coef, const int16_t* multipliers) {
  return Lanes(vmull_s16(vld1_s16(coef), vld1_s16(multipliers)));
}

XJPEG_INLINE Lanes dequantised(const int16_t* coef, const int32_t* multipliers) {
  return Lanes(vmulq_s32(vmovl_s16(vld1_s16(coef)), vld1q_s32(multipliers)));
}

// Four columns from `first` on, transformed down and then turned: lane r of the result's value c
// is row r of column first + c, ready for the row pass.
template <class Multiplier>
XJPEG_INLINE void column_pass(const int16_t* coef, const Multiplier* multipliers, int first,
                              Lanes* columns) {
  Lines in{};
#pragma GCC unroll 4
  for (int v = 0; v < kRows; ++v) {
    in[v] = dequantised(coef + v * kBlockSide + first, multipliers + v * kBlockSide + first);
  }
  const Lines down = four_point<kConstantBits - kKeptBits>(in);
  transpose(&down[0], columns);
}

// The samples of two columns, clamped and centred on 128: bytes 0 to 3 are the rows of the first.
XJPEG_INLINE uint8x8_t samples(Lanes first, Lanes second) {
  constexpr int kSpare = 16 - kIndexBits;
  const int16x8_t top = vcombine_s16(vshrn_n_s32(SignedLanes(first), kDropped - kSpare),
                                     vshrn_n_s32(SignedLanes(second), kDropped - kSpare));
  const int8x8_t clamped = vqmovn_s16(vshrq_n_s16(top, kSpare));
  return veor_u8(vreinterpret_u8_s8(clamped), vdup_n_u8(kLevelShift));
}

template <class Row>
XJPEG_INLINE void store_row(uint8_t* out, Row row) {
  std::memcpy(out, &row, sizeof row);
}

void store_4x4(const Lines& out, uint8_t* const* rows, uint32_t column) {
  // Byte 4 c + r of the columns is row r of column c.
  alignas(8) static constexpr uint8_t kRowOrder[] = {0, 4, 8,  12, 1, 5, 9,  13,
                                                     2, 6, 10, 14, 3, 7, 11, 15};
  const uint8x8x2_t columns = {{samples(out[0], out[1]), samples(out[2], out[3])}};
  const uint32x2_t upper = vreinterpret_u32_u8(vtbl2_u8(columns, vld1_u8(kRowOrder)));
  const uint32x2_t lower = vreinterpret_u32_u8(vtbl2_u8(columns, vld1_u8(kRowOrder + 8)));
  store_row(rows[0] + column, vget_lane_u32(upper, 0));
  store_row(rows[1] + column, vget_lane_u32(upper, 1));
  store_row(rows[2] + column, vget_lane_u32(lower, 0));
  store_row(rows[3] + column, vget_lane_u32(lower, 1));
}

void store_8x4(const Lines& out, uint8_t* const* rows, uint32_t column) {
  // Byte 4 c + r of the columns is row r of column c.
  alignas(8) static constexpr uint8_t kRowOrder[] = {0, 4, 8, 12, 16, 20, 24, 28};
  const uint8x8x4_t columns = {{samples(out[0], out[1]), samples(out[2], out[3]),
                                samples(out[4], out[5]), samples(out[6], out[7])}};
  const uint8x8_t order = vld1_u8(kRowOrder);
#pragma GCC unroll 4
  for (int r = 0; r < kRows; ++r) {
    const uint8x8_t row = vtbl4_u8(columns, vadd_u8(order, vdup_n_u8(r)));
    store_row(rows[r] + column, vget_lane_u64(vreinterpret_u64_u8(row), 0));
  }
}

}  // namespace

void idct_4x4(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  Lines in{};
  column_pass(coef, static_cast<const int32_t*>(table), 0, &in[0]);
  in[0] += kRowBias;
  store_4x4(four_point<0>(in), rows, column);
}

void idct_8x4(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  const auto* multipliers = static_cast<const int16_t*>(table);
  Lines in{};
  column_pass(coef, multipliers, 0, &in[0]);
  column_pass(coef, multipliers, kLanes, &in[kLanes]);
  in[0] += kRowBias;
  store_8x4(eight_point(in), rows, column);
}

}  // namespace xjpeg::neon
#endif
