// Both passes take four inputs, so each output of a pass is two multiply-adds of pairs of 16-bit
// inputs: the eight-point transform's constants, summed where its inputs 4 to 7 are zero. The sums
// are exact, and the dequantising and the packs between and after the passes wrap and saturate as
// libjpeg-turbo's kernels do, so the bytes are theirs for any coefficients of the blocks it takes.
#include "kernels/decode/corner_idct.h"

#ifdef XJPEG_KERNELS_X86

#include <immintrin.h>

#include <cstddef>

#include "kernels/decode/block_idct.h"
#include "kernels/decode/idct_passes.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

constexpr int kCorner = 4;
constexpr ptrdiff_t kRow = kBlockSide;  // from a coefficient to the one below it

constexpr int kFirstDrop = kConstantBits - kKeptBits;
constexpr int kSecondDrop = kConstantBits + kKeptBits + kGainBits;

// The eight-point transform's factors, summed where its inputs 4 to 7 are zero (see eight_point()).
// Even output 0 or 3 is x0 kUnit +- x2 kEvenOuter, and 1 or 2 is x0 kUnit +- x2 kEvenInner. Odd
// output i is x1 kOddFrom1[i] + x3 kOddFrom3[i].
constexpr int16_t kUnit = 1 << kConstantBits;
constexpr int16_t kEvenOuter = k0_541 + k0_765;
constexpr int16_t kEvenInner = k0_541;
constexpr int16_t kOddFrom1[kCorner] = {k1_501 - k0_899 + k1_175 - k0_390, k1_175, k1_175 - k0_390,
                                        k1_175 - k0_899};
constexpr int16_t kOddFrom3[kCorner] = {k1_175, k3_072 - k2_562 + k1_175 - k1_961, k1_175 - k2_562,
                                        k1_175 - k1_961};
// Sums of rounded factors: two that differ by one are not a slip.
static_assert(kOddFrom1[0] == 11363 && kOddFrom3[2] == -11362);
static_assert(kOddFrom1[3] == 2260 && kOddFrom3[1] == -2259);

#define XJPEG_AVX2 __attribute__((target("avx2"), always_inline)) inline

XJPEG_AVX2 int word_pair(int16_t a, int16_t b) {
  return static_cast<int>(static_cast<uint16_t>(a) | static_cast<uint32_t>(b) << 16);
}

// Each 32-bit lane of the result holds a * (low word) + b * (high word) of the lane's input; the
// low 128 bits take the first pair of constants and the high ones the second.
XJPEG_AVX2 __m256i multiply_add(__m256i pairs, int16_t a0, int16_t b0, int16_t a1, int16_t b1) {
  const int low = word_pair(a0, b0), high = word_pair(a1, b1);
  return _mm256_madd_epi16(pairs, _mm256_setr_epi32(low, low, low, low, high, high, high, high));
}

XJPEG_AVX2 __m256i multiply_add(__m256i pairs, int16_t a, int16_t b) {
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(word_pair(a, b)));
}

XJPEG_AVX2 __m128i load_quarter_row(const int16_t* from) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
}

XJPEG_AVX2 __m256i load_two_rows(const int16_t* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

XJPEG_AVX2 bool outside_is_zero(const int16_t* coef) {
  const __m256i right_halves = _mm256_setr_epi64x(0, -1, 0, -1);
  const __m256i top = _mm256_or_si256(load_two_rows(coef), load_two_rows(coef + 2 * kRow));
  const __m256i bottom =
      _mm256_or_si256(load_two_rows(coef + 4 * kRow), load_two_rows(coef + 6 * kRow));
  const __m256i any = _mm256_or_si256(_mm256_and_si256(top, right_halves), bottom);
  return _mm256_testz_si256(any, any);
}

// Loads rows 0 to 3 of the corner, dequantised in 16 bits as libjpeg-turbo's kernels do, as pairs
// for the first pass: (x0, x2) of columns 0 to 3 in each half of x0x2, and (x1, x3) in x1x3. False
// for a block with nothing below its first row: those kernels shift such a block's first row into
// place in 16 bits, which wraps where ours saturates, so it is theirs to transform.
XJPEG_AVX2 bool load_corner(const int16_t* coef, const int16_t* multipliers, __m256i& x0x2,
                            __m256i& x1x3) {
  __m128i row[kCorner];
  __m128i below_first = _mm_setzero_si128();
  for (int v = 0; v < kCorner; ++v) {
    const __m128i terms = load_quarter_row(coef + v * kRow);
    if (v > 0) below_first = _mm_or_si128(below_first, terms);
    row[v] = _mm_mullo_epi16(terms, load_quarter_row(multipliers + v * kRow));
  }
  x0x2 = _mm256_broadcastsi128_si256(_mm_unpacklo_epi16(row[0], row[2]));
  x1x3 = _mm256_broadcastsi128_si256(_mm_unpacklo_epi16(row[1], row[3]));
  return !_mm_testz_si128(below_first, below_first);
}

XJPEG_AVX2 __m256i first_descaled(__m256i value) { return _mm256_srai_epi32(value, kFirstDrop); }

// Orders each row's four columns as 0, 2, 1, 3, so that its pairs for the second pass are lanes.
XJPEG_AVX2 __m256i paired_columns(__m256i rows) {
  constexpr int kOrder = _MM_SHUFFLE(3, 1, 2, 0);
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(rows, kOrder), kOrder);
}

// The first pass, down columns 0 to 3. The even half gives [e0 | e1] and [e2 | e3] from (x0, x2),
// the odd half [o0 | o1] and [o2 | o3] from (x1, x3); output i is e[i] + o[i], output 7 - i is
// e[i] - o[i]. Returns the pairs for the second pass, rows in the order 0, 2, 5, 7 | 1, 3, 4, 6:
// (w0, w2) of each row in w0w2 and (w1, w3) in w1w3.
XJPEG_AVX2 void first_pass(__m256i x0x2, __m256i x1x3, __m256i& w0w2, __m256i& w1w3) {
  const __m256i round = _mm256_set1_epi32(1 << (kFirstDrop - 1));
  const __m256i even01 =
      _mm256_add_epi32(multiply_add(x0x2, kUnit, kEvenOuter, kUnit, kEvenInner), round);
  const __m256i even23 =
      _mm256_add_epi32(multiply_add(x0x2, kUnit, -kEvenInner, kUnit, -kEvenOuter), round);
  const __m256i odd01 = multiply_add(x1x3, kOddFrom1[0], kOddFrom3[0], kOddFrom1[1], kOddFrom3[1]);
  const __m256i odd23 = multiply_add(x1x3, kOddFrom1[2], kOddFrom3[2], kOddFrom1[3], kOddFrom3[3]);
  const __m256i rows01 = first_descaled(_mm256_add_epi32(even01, odd01));
  const __m256i rows76 = first_descaled(_mm256_sub_epi32(even01, odd01));
  const __m256i rows23 = first_descaled(_mm256_add_epi32(even23, odd23));
  const __m256i rows54 = first_descaled(_mm256_sub_epi32(even23, odd23));
  // Saturated to 16-bit lanes, as in those kernels: rows 0 and 2 | 1 and 3, and rows 5 and 7 |
  // 4 and 6, of four columns each.
  const __m256i upper = _mm256_packs_epi32(rows01, rows23);
  const __m256i lower = _mm256_packs_epi32(rows54, rows76);
  const __m256 a = _mm256_castsi256_ps(paired_columns(upper));
  const __m256 b = _mm256_castsi256_ps(paired_columns(lower));
  w0w2 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  w1w3 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Saturates four columns of the rows to signed bytes, centred on 128, as those kernels do. Then
// transposes each half's 4 x 4 bytes, so that byte 4 k + c is column c of the half's k-th row.
XJPEG_AVX2 __m256i row_samples(const __m256i* columns) {
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(columns[0], columns[1]),
                                           _mm256_packs_epi32(columns[2], columns[3]));
  const __m256i centred = _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(kLevelShift)));
  const __m256i transpose = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                             0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(centred, transpose);
}

// Stores the two rows of eight samples in `pair`.
XJPEG_AVX2 void store_rows(__m128i pair, uint8_t* first, uint8_t* second) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(first), pair);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(second), _mm_unpackhi_epi64(pair, pair));
}

// The second pass, along the eight rows at once, and the stores.
XJPEG_AVX2 void second_pass(__m256i w0w2, __m256i w1w3, uint8_t* const* rows, uint32_t column) {
  const __m256i round = _mm256_set1_epi32(1 << (kSecondDrop - 1));
  const int16_t even_from2[kCorner] = {kEvenOuter, kEvenInner, -kEvenInner, -kEvenOuter};
  __m256i even[kCorner], odd[kCorner];
  for (int i = 0; i < kCorner; ++i) {
    even[i] = _mm256_add_epi32(multiply_add(w0w2, kUnit, even_from2[i]), round);
    odd[i] = multiply_add(w1w3, kOddFrom1[i], kOddFrom3[i]);
  }
  __m256i columns[kBlockSide];
  for (int i = 0; i < kCorner; ++i) {
    columns[i] = _mm256_srai_epi32(_mm256_add_epi32(even[i], odd[i]), kSecondDrop);
    columns[kBlockSide - 1 - i] = _mm256_srai_epi32(_mm256_sub_epi32(even[i], odd[i]), kSecondDrop);
  }
  const __m256i left = row_samples(&columns[0]), right = row_samples(&columns[kCorner]);
  const __m256i first = _mm256_unpacklo_epi32(left, right);   // rows 0 and 2 | 1 and 3
  const __m256i second = _mm256_unpackhi_epi32(left, right);  // rows 5 and 7 | 4 and 6
  store_rows(_mm256_castsi256_si128(first), rows[0] + column, rows[2] + column);
  store_rows(_mm256_extracti128_si256(first, 1), rows[1] + column, rows[3] + column);
  store_rows(_mm256_castsi256_si128(second), rows[5] + column, rows[7] + column);
  store_rows(_mm256_extracti128_si256(second, 1), rows[4] + column, rows[6] + column);
}

__attribute__((target("avx2"))) bool corner_idct_avx2(const void* table, const int16_t* coef,
                                                      uint8_t* const* rows, uint32_t column) {
  __m256i x0x2, x1x3, w0w2, w1w3;
  if (!outside_is_zero(coef) ||
      !load_corner(coef, static_cast<const int16_t*>(table), x0x2, x1x3)) {
    return false;
  }
  first_pass(x0x2, x1x3, w0w2, w1w3);
  second_pass(w0w2, w1w3, rows, column);
  return true;
}

}  // namespace

bool avx2::corner_idct(const void* table, const int16_t* coef, uint8_t* const* rows,
                       uint32_t column) {
  return corner_idct_avx2(table, coef, rows, column);
}

void avx2::corner_or_accurate(const void* table, const int16_t* coef, uint8_t* const* rows,
                              uint32_t column) {
  if (!corner_idct_avx2(table, coef, rows, column))
    jsimd_idct_islow_avx2(table, coef, rows, column);
}

}  // namespace xjpeg

#endif
