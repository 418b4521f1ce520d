// The inverse DCT kernels, and the multiplier tables that they dequantise with.
#pragma once

#include <cstdint>
#include <type_traits>

#include "decoder/output/range_limit.h"
#include "decoder/state/main_buffer.h"
#include "kernels/decode/block_idct.h"
#include "kernels/decode/kernel_set.h"
#include "pixel/geometry.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Turns 64 coefficients in natural order into w x h samples at out_rows[r][out_col + c], and writes
// nothing else. `range_limit` is the start of a RangeLimitTable; the kernels that enter
// libjpeg-turbo saturate instead. `coef` and `idct_table` lie on kVectorBytes boundaries.
using IdctKernel = std::remove_pointer_t<IdctFn>;

// The kernel that gives a block of `size` samples: each side 1, 2, 4 or 8 and at most twice the
// other, or 3x3. Null for any other size.
IdctFn idct_for_size(Size size);

// Whether a block has one of the two lowest frequencies, as most blocks do: those that do not are
// the only ones that may be flat.
XJPEG_INLINE bool has_lowest_frequencies(const int16_t* coef) { return coef[1] | coef[kBlockSide]; }

// The transform of a block without either of the two lowest frequencies: one flat value where the
// rest of the block is zero too, else the whole transform.
BlockIdct flat_or_accurate;

// What DORVJ_DoIdct_islow makes of a block, without the range limit that it ignores, for a loop
// over blocks to make its first test itself. Most blocks have one of the two lowest frequencies,
// and go straight to the corner transform, or the whole one.
XJPEG_INLINE void accurate_block(const void* table, const int16_t* coef, uint8_t* const* rows,
                                 uint32_t column) {
  if (coef[1] | coef[kBlockSide])
    return kDecodeKernels.corner_or_accurate(table, coef, rows, column);
  flat_or_accurate(table, coef, rows, column);
}

// Whether the coefficient at row-major `index` lies outside the 4x4 corner: in row 4 or below, or
// in column 4 or to the right.
constexpr bool outside_corner(uint8_t index) { return (index & (4 * kBlockSide + 4)) != 0; }

// The row-major indices of the corner's first four diagonals, the first ten zig-zag positions, but
// the DC term: a block whose last coefficient lies there has all of them in the corner. A block of
// the DC term alone is left to the test for flat blocks.
inline constexpr uint32_t kFirstDiagonals = [] {
  constexpr int kDiagonals = 4;
  uint32_t indices = 0;
  for (int v = 0; v < kDiagonals; ++v) {
    for (int u = 0; u < kDiagonals - v; ++u) indices |= uint32_t{1} << (v * kBlockSide + u);
  }
  return indices & ~uint32_t{1};
}();

// Whether a block whose last coefficient lies at row-major `last`, inside the corner, has every
// coefficient in the corner; false where it may not. Indices inside the corner are below 32.
constexpr bool surely_in_corner(uint8_t last) { return (kFirstDiagonals >> (last & 31) & 1) != 0; }

// accurate_block() of a block whose last coefficient lies at row-major `last`, in zig-zag order. A
// block whose last lies outside the corner is neither flat nor one for the corner transform, and
// one whose last lies in the corner's first diagonals is one for the corner transform.
XJPEG_INLINE void accurate_block(const void* table, const int16_t* coef, uint8_t* const* rows,
                                 uint32_t column, uint8_t last) {
  if (outside_corner(last)) return kDecodeKernels.accurate(table, coef, rows, column);
  if (present(kDecodeKernels.corner_only) && surely_in_corner(last)) {
    return kDecodeKernels.corner_only(table, coef, rows, column);
  }
  accurate_block(table, coef, rows, column);
}

// Fills `table` in the form that `kernel` reads.
void build_idct_table(IdctFn kernel, const QuantTable& quantisers, MultiplierTable& table);

// What DORVJ_DoIdct_1x1 makes of a block, for loops that cannot afford a call for each.
inline uint8_t dc_sample(const BlockTransform& transform, int dc) {
  const uint32_t dequantised = static_cast<uint32_t>(dc) * transform.multipliers->wide[0];
  return transform.range_limit[((dequantised + 4) >> 3) & kRangeMask];
}

// Accurate kernels, named width x height. The reduced ones read only that corner of the block.
XJPEG_API IdctKernel DORVJ_DoIdct_islow;  // 8x8
XJPEG_API IdctKernel DORVJ_DoIdct_8x4;
XJPEG_API IdctKernel DORVJ_DoIdct_4x8;
XJPEG_API IdctKernel DORVJ_DoIdct_4x4;
XJPEG_API IdctKernel DORVJ_DoIdct_4x2;
XJPEG_API IdctKernel DORVJ_DoIdct_2x4;
XJPEG_API IdctKernel DORVJ_DoIdct_2x2;
XJPEG_API IdctKernel DORVJ_DoIdct_2x1;
XJPEG_API IdctKernel DORVJ_DoIdct_1x2;
XJPEG_API IdctKernel DORVJ_DoIdct_1x1;

// Accurate kernels that average the full transform.
XJPEG_API IdctKernel DORVJ_DoIdct_4x4_Prog;
XJPEG_API IdctKernel DORVJ_DoIdct4x4For4x4;  // the same
XJPEG_API IdctKernel DORVJ_DoIdct_4to1;      // 2x2

// Fast kernels: coarser constants and no rounding. The decoder itself uses only the first.
XJPEG_API IdctKernel DORVJ_DoIdct_8to3;       // 3x3
XJPEG_API IdctKernel DORVJ_DoIdct_2to1;       // 4x4
XJPEG_API IdctKernel DORVJ_DoProgIdct_4to1;   // 2x2
XJPEG_API IdctKernel DORVJ_DoIdct_4to1_CBCR;  // the first row of those
XJPEG_API IdctKernel DORVJ_DoIdct_8to1;       // 1x1
XJPEG_API IdctKernel DORVJ_DoIdct1x1;         // the same

// Fast, 8x8 samples from all coefficients, or from the corner that the name gives.
XJPEG_API IdctKernel DORVJ_DoIdct;
XJPEG_API IdctKernel DORVJ_DoIdctDither;  // adds an ordered dither that moves with every call
XJPEG_API IdctKernel DORVJ_DoIdct1By1;
XJPEG_API IdctKernel DORVJ_DoIdct1By2;
XJPEG_API IdctKernel DORVJ_DoIdct2By1;
XJPEG_API IdctKernel DORVJ_DoIdct2By2;
XJPEG_API IdctKernel DORVJ_DoIdct2By2All;
XJPEG_API IdctKernel DORVJ_DoIdct3By3;
XJPEG_API IdctKernel DORVJ_DoIdct4By4;
XJPEG_API IdctKernel DORVJ_DoIdct5By5;
XJPEG_API IdctKernel DORVJ_DoIdct6By6;
XJPEG_API IdctKernel DORVJ_DoIdct7By7;
XJPEG_API IdctKernel DORVJ_DoIdct8By8;

// Fast, 4x4 samples from the corner that the name gives.
XJPEG_API IdctKernel DORVJ_DoIdct1x1For4x4;
XJPEG_API IdctKernel DORVJ_DoIdct1x2For4x4;
XJPEG_API IdctKernel DORVJ_DoIdct2x1For4x4;
XJPEG_API IdctKernel DORVJ_DoIdct2x2For4x4;
XJPEG_API IdctKernel DORVJ_DoIdct2x2AllFor4x4;
XJPEG_API IdctKernel DORVJ_DoIdct3x3For4x4;

// Defines the kernel `name` as the function given after it.
#define XJPEG_DEFINE_IDCT(name, ...)                                                 \
  void name(const uint8_t* range_limit, const void* idct_table, const int16_t* coef, \
            uint8_t* const* out_rows, uint32_t out_col) {                            \
    __VA_ARGS__(range_limit, idct_table, coef, out_rows, out_col);                   \
  }

}  // namespace xjpeg
