// The accurate inverse DCTs of every output size, and the entries into libjpeg-turbo's.
#include <bit>
#include <cstring>
#include <type_traits>

#include "decoder/output/idct.h"
#include "kernels/decode/block_idct.h"
#include "kernels/decode/idct_passes.h"
#include "kernels/decode/kernel_set.h"

namespace xjpeg {
namespace {

template <int Width, int Height>
using Multiplier = std::conditional_t<Width == Height, int32_t, int16_t>;

// A block whose corner holds nothing but the DC term becomes one flat value: 2 to 60 per cent of
// the blocks of a photo. Most other blocks have one of the two lowest frequencies, which is the
// first test (has_lowest_frequencies); the kernels that pass it call the transform at once, and
// only the others read the corner.

// Whether the corner holds nothing but the DC term, given that its two lowest frequencies are zero.
template <int Width, int Height>
XJPEG_INLINE bool rest_is_zero(const int16_t* coef) {
  // A row of the corner in one register.
  using Row = std::conditional_t<Width == kBlockSide, HalfLanes,
                                 std::conditional_t<Width == 4, uint64_t, uint32_t>>;
  static_assert(sizeof(Row) == Width * sizeof(int16_t));
  Row any;
  std::memcpy(&any, coef, sizeof any);
  if constexpr (Width == kBlockSide) {
    any &= HalfLanes{0, -1, -1, -1, -1, -1, -1, -1};
  } else {
    any &= ~Row{0xFFFF};  // the DC term, on a little-endian processor
  }
  for (ptrdiff_t v = 1; v < Height; ++v) {
    Row row;
    std::memcpy(&row, coef + v * kBlockSide, sizeof row);
    any |= row;
  }
  uint64_t words[divide_up(sizeof any, sizeof(uint64_t))] = {};
  std::memcpy(words, &any, sizeof any);
  uint64_t all = 0;
  for (const uint64_t word : words) all |= word;
  return all == 0;
}

template <int Width, int Height>
XJPEG_INLINE void fill(uint8_t* const* rows, uint32_t column, uint8_t sample) {
  const uint64_t pattern = sample * 0x0101010101010101u;
  for (int r = 0; r < Height; ++r) std::memcpy(rows[r] + column, &pattern, Width);
}

// What every accurate transform makes of the dequantised DC term alone: an eighth, rounded.
template <class Term>
constexpr Term eighth(Term dequantised) {
  return (dequantised + (1 << kGainBits) / 2) >> kGainBits;
}

// Up to 2x2 the transform is sums and differences, too few to gain from vectors.
template <int Width, int Height>
void tiny_idct(const uint8_t* range_limit, const void* table, const int16_t* coef,
               uint8_t* const* rows, uint32_t column) {
  const auto term = [&](int u, int v) -> uint32_t {
    if (u >= Width || v >= Height) return 0;
    const int k = v * kBlockSide + u;
    return static_cast<uint32_t>(coef[k]) * static_cast<const Multiplier<Width, Height>*>(table)[k];
  };
  const uint32_t dc = term(0, 0) + (1 << kGainBits) / 2;
  const uint32_t level[] = {dc + term(0, 1), dc - term(0, 1)};
  const uint32_t slope[] = {term(1, 0) + term(1, 1), term(1, 0) - term(1, 1)};
  for (int r = 0; r < Height; ++r) {
    uint8_t* out = rows[r] + column;
    out[0] = range_limit[(level[r] + slope[r]) >> kGainBits & kRangeMask];
    if (Width > 1) out[1] = range_limit[(level[r] - slope[r]) >> kGainBits & kRangeMask];
  }
}

// The transform of `Points` points that gives `Bits` fractional bits.
template <int Points, int Bits>
XJPEG_INLINE Lines accurate_pass(const Lines& in) {
  if constexpr (Points == 2) {
    return two_point(in);
  } else if constexpr (Points == 4) {
    return four_point<kConstantBits - Bits>(in);
  } else {
    return descaled<eight_point, kConstantBits - Bits>(in);
  }
}

// Clamps the top ten bits of each lane, read as a signed number, and centres them on 128. Both
// arguments share one vector of 16-bit lanes: `low` ends in byte 0 of each word, `high` in byte 2.
XJPEG_INLINE Lanes limit_pair(Lanes low, Lanes high) {
  const HalfLanes least = HalfLanes{} - kLevelShift, most = HalfLanes{} + (kLevelShift - 1);
  HalfLanes pair = HalfLanes(low >> 16 | (high & 0xFFFF0000)) >> (16 - kRangeBits);
  pair = pair < least ? least : pair;
  return Lanes((pair > most ? most : pair) - least);
}

// What kRangeLimit gives for four columns of four rows, each value >> Shift: one word per row.
template <int Shift>
XJPEG_INLINE Lanes limit_rows(const Lanes* columns) {
  static_assert(std::endian::native == std::endian::little);
  constexpr int kToTop = 32 - kRangeBits - Shift;
  return limit_pair(columns[0] << kToTop, columns[2] << kToTop) |
         limit_pair(columns[1] << kToTop, columns[3] << kToTop) << 8;
}

template <int Width, int Height>
struct ReducedIdct {
  // A two-point pass has no fractions, so the other pass need not drop its own.
  static constexpr int kDownBits = Height == 2 ? 0 : Width == 2 ? kConstantBits : kKeptBits;
  static constexpr int kAcrossBits = Width == 2 ? 0 : kConstantBits;
  static constexpr int kShift = kDownBits + kAcrossBits + kGainBits;

  static XJPEG_INLINE Lines rounded_rows(const Lines& in) {
    Lines biased = in;
    biased[0] += 1u << (kDownBits + kGainBits - 1);
    return accurate_pass<Width, kAcrossBits>(biased);
  }

  template <class Emit>
  static XJPEG_INLINE void transform(const void* table, const int16_t* coef, Emit emit) {
    transform_block<Pass<Height, Height, accurate_pass<Height, kDownBits>>,
                    Pass<Width, Width, rounded_rows>>(
        dequantizer<Multiplier<Width, Height>>(table, coef), emit);
  }

  // The standard range limit, applied in vector lanes in place of the table: the same bytes.
  static XJPEG_INLINE void clamp_in_lanes(const void* table, const int16_t* coef,
                                          uint8_t* const* rows, uint32_t column) {
    transform(table, coef, [=](int first, const Lines& values) {
      const Lanes left = limit_rows<kShift>(&values[0]);
      const Lanes right = limit_rows<kShift>(&values[kLanes]);
      constexpr int kRows = std::min(Height, kLanes);
#pragma GCC unroll 4
      for (int r = 0; r < kRows; ++r) {
        const uint32_t words[] = {left[r], right[r]};
        std::memcpy(rows[first + r] + column, words, Width);
      }
    });
  }

  // A range-limit table of the caller's own, looked up sample by sample.
  __attribute__((noinline)) static void limit_by_table(const uint8_t* range_limit,
                                                       const void* table, const int16_t* coef,
                                                       uint8_t* const* rows, uint32_t column) {
    transform(table, coef, sample_writer<Width, Height>(rows, column, [=](int32_t value) {
                return range_limit[value >> kShift & kRangeMask];
              }));
  }

  // Our loop for the standard range, or the processor's own kernel of this size where it has one.
  static void standard_range(const void* table, const int16_t* coef, uint8_t* const* rows,
                             uint32_t column) {
    if constexpr (present(kReducedIdct<Width, Height>)) {
      kReducedIdct<Width, Height>(table, coef, rows, column);
    } else {
      vectorized<clamp_in_lanes>(table, coef, rows, column);
    }
  }

  // Transforms the whole corner, whatever limits the range.
  static void transform_all(const uint8_t* range_limit, const void* table, const int16_t* coef,
                            uint8_t* const* rows, uint32_t column) {
    if (range_limit == kRangeLimit.data()) return standard_range(table, coef, rows, column);
    limit_by_table(range_limit, table, coef, rows, column);
  }

  // Fills a block whose corner holds its DC term alone, and transforms any other. Any DC term gives
  // one value here, since it comes through the table.
  __attribute__((noinline)) static void fill_if_flat(const uint8_t* range_limit, const void* table,
                                                     const int16_t* coef, uint8_t* const* rows,
                                                     uint32_t column) {
    if (!rest_is_zero<Width, Height>(coef))
      return transform_all(range_limit, table, coef, rows, column);
    const uint32_t dc =
        static_cast<uint32_t>(coef[0]) * static_cast<const Multiplier<Width, Height>*>(table)[0];
    fill<Width, Height>(rows, column, range_limit[eighth(dc) & kRangeMask]);
  }

  // The kernel of this size. Most blocks have one of the two lowest frequencies, and go straight to
  // the transform.
  static void kernel(const uint8_t* range_limit, const void* table, const int16_t* coef,
                     uint8_t* const* rows, uint32_t column) {
    if (has_lowest_frequencies(coef)) return transform_all(range_limit, table, coef, rows, column);
    fill_if_flat(range_limit, table, coef, rows, column);
  }
};

template <BlockIdct* Kernel>
void saturating(const uint8_t*, const void* table, const int16_t* coef, uint8_t* const* rows,
                uint32_t column) {
  Kernel(table, coef, rows, column);
}

// The vector kernels multiply and scale in 16 bits; below this the DC term cannot wrap there.
constexpr int kFlatLimit = 1 << 13;

}  // namespace

XJPEG_DEFINE_IDCT(DORVJ_DoIdct_8x4, ReducedIdct<8, 4>::kernel)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4x8, ReducedIdct<4, 8>::kernel)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4x4, ReducedIdct<4, 4>::kernel)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4x2, ReducedIdct<4, 2>::kernel)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_2x4, ReducedIdct<2, 4>::kernel)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_2x2, tiny_idct<2, 2>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_2x1, tiny_idct<2, 1>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_1x2, tiny_idct<1, 2>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_1x1, tiny_idct<1, 1>)

XJPEG_DEFINE_IDCT(DORVJ_DoIdct_islow, saturating<accurate_block>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4x4_Prog, saturating<idct_half>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct4x4For4x4, saturating<idct_half>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4to1, saturating<idct_quarter>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct8By8, saturating<idct_fast>)

// Four arguments, as libjpeg-turbo's kernels take, so that they move only once on the way to
// either.
__attribute__((noinline)) void flat_or_accurate(const void* table, const int16_t* coef,
                                                uint8_t* const* rows, uint32_t column) {
  const int dc = coef[0] * static_cast<const int16_t*>(table)[0];
  if (dc > -kFlatLimit && dc < kFlatLimit && rest_is_zero<kBlockSide, kBlockSide>(coef)) {
    return fill<kBlockSide, kBlockSide>(rows, column, clamp_sample(eighth(dc) + kLevelShift));
  }
  kDecodeKernels.accurate(table, coef, rows, column);
}

}  // namespace xjpeg
