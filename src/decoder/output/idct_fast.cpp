// The fast inverse DCTs: the 3/8 kernel, and the variants for blocks with few coefficients.
#include <atomic>

#include "decoder/output/idct.h"
#include "kernels/decode/idct_passes.h"

namespace xjpeg {
namespace {

// The multipliers have 12 fractional bits, of which dequantising keeps kKeptBits.
auto fast_dequantizer(const void* table, const int16_t* coef) {
  return dequantizer<int32_t, 12 - kKeptBits>(table, coef);
}

uint8_t limit(const uint8_t* range_limit, uint32_t value) {
  return range_limit[value >> (kKeptBits + kGainBits) & kRangeMask];
}

Lanes mean(Lanes a, Lanes b) { return shift_right_signed(a + b, 1); }

// Eight points from the first two frequencies. Each is the first plus a product with the second;
// the lower half takes the negated weights rather than subtracting, since the products round down.
Lines ramp(const Lines& in) {
  constexpr int32_t kWeights[kBlockSide] = {256, 217, 145, 51, -51, -145, -217, -256};
  Lines out{};
  for (int i = 0; i < kBlockSide; ++i) out[i] = in[0] + times_fraction(in[1], kWeights[i]);
  return out;
}

// Four points from the first three frequencies.
Lines fast_four_point(const Lines& in) {
  return butterflies({in[0] + in[2], in[0] - in[2]}, {in[1], times_fraction(in[1], 106)});
}

Lines pair_means(const Lines& in) {
  const Lines x = fast_eight_point(in);
  return {mean(x[0], x[1]), mean(x[2], x[3]), mean(x[4], x[5]), mean(x[6], x[7])};
}

// The middle of each half.
Lines half_centres(const Lines& in) {
  const Lines x = ramp(in);
  return {mean(x[1], x[2]), mean(x[5], x[6])};
}

// Width x Height samples from the first Columns x Rows coefficients.
template <auto Run, int Columns, int Rows, int Width, int Height = Width>
void fast_idct(const uint8_t* range_limit, const void* table, const int16_t* coef,
               uint8_t* const* rows, uint32_t column) {
  transform_block<Pass<Rows, Height, Run>, Pass<Columns, Width, Run>>(
      fast_dequantizer(table, coef), sample_writer<Width, Height>(rows, column, [=](int32_t value) {
        return limit(range_limit, value);
      }));
}

Lines three_rows(const Lines& in) {
  const Lines x = fast_eight_point(in);
  return {x[0], x[4], x[6]};
}

// The outer samples are means of two points, each limited first.
void three_eighths(const uint8_t* range_limit, const void* table, const int16_t* coef,
                   uint8_t* const* rows, uint32_t column) {
  transform_block<Pass<4, 3, three_rows>, Pass<3, kBlockSide, fast_eight_point>>(
      fast_dequantizer(table, coef), [=](int, const Lines& x) {
        const Lanes middle = mean(x[3], x[4]);
        for (int r = 0; r < 3; ++r) {
          uint8_t* out = rows[r] + column;
          out[0] = (limit(range_limit, x[0][r]) + limit(range_limit, x[1][r])) / 2;
          out[1] = limit(range_limit, middle[r]);
          out[2] = (limit(range_limit, x[6][r]) + limit(range_limit, x[7][r])) / 2;
        }
      });
}

// Bayer's ordered dither, spread over -135 to 135: about four sample steps either way.
constexpr int kDitherSide = 16;
constexpr auto DitherMatrix = [] {
  std::array<std::array<int32_t, kDitherSide>, kDitherSide> matrix{};
  constexpr int kCell[2][2] = {{0, 3}, {2, 1}};
  for (int y = 0; y < kDitherSide; ++y) {
    for (int x = 0; x < kDitherSide; ++x) {
      int rank = 0;
      for (int bit = 0; bit < 4; ++bit) rank = 4 * rank + kCell[y >> bit & 1][x >> bit & 1];
      matrix[y][x] = (255 - 2 * rank) * 533 / 1000;
    }
  }
  return matrix;
}();

// Successive calls take the four quarters of the matrix in turn.
void dithered(const uint8_t* range_limit, const void* table, const int16_t* coef,
              uint8_t* const* rows, uint32_t column) {
  static std::atomic<uint32_t> calls;
  const uint32_t call = calls.fetch_add(1, std::memory_order_relaxed);
  const int left = call % 2 * kBlockSide;
  const int top = call / 2 % 2 * kBlockSide;
  using Full = Pass<kBlockSide, kBlockSide, fast_eight_point>;
  transform_block<Full, Full>(fast_dequantizer(table, coef), [=](int first, const Lines& x) {
    for (int r = first; r < first + kLanes; ++r) {
      for (int c = 0; c < kBlockSide; ++c) {
        rows[r][column + c] = limit(range_limit, x[c][r - first] + DitherMatrix[top + r][left + c]);
      }
    }
  });
}

}  // namespace

XJPEG_DEFINE_IDCT(DORVJ_DoIdct_8to3, three_eighths)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_2to1, fast_idct<pair_means, 4, 4, 4>)
XJPEG_DEFINE_IDCT(DORVJ_DoProgIdct_4to1, fast_idct<half_centres, 2, 2, 2>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_4to1_CBCR, fast_idct<half_centres, 2, 2, 2, 1>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct_8to1, fast_idct<ramp, 1, 1, 1>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct1x1, DORVJ_DoIdct_8to1)

XJPEG_DEFINE_IDCT(DORVJ_DoIdct, fast_idct<fast_eight_point, 8, 8, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdctDither, dithered)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct1By1, fast_idct<ramp, 1, 1, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct1By2, fast_idct<ramp, 1, 2, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2By1, fast_idct<ramp, 2, 1, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2By2All, fast_idct<ramp, 2, 2, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2By2, (coef[1] || coef[9] ? DORVJ_DoIdct2By2All : DORVJ_DoIdct1By2))
XJPEG_DEFINE_IDCT(DORVJ_DoIdct3By3, fast_idct<fast_eight_point, 3, 3, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct4By4, fast_idct<fast_eight_point, 4, 4, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct5By5, fast_idct<fast_eight_point, 5, 5, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct6By6, fast_idct<fast_eight_point, 6, 6, 8>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct7By7, fast_idct<fast_eight_point, 7, 7, 8>)

XJPEG_DEFINE_IDCT(DORVJ_DoIdct1x1For4x4, fast_idct<fast_four_point, 1, 1, 4>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct1x2For4x4, fast_idct<fast_four_point, 1, 2, 4>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2x1For4x4, fast_idct<fast_four_point, 2, 1, 4>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2x2AllFor4x4, fast_idct<fast_four_point, 2, 2, 4>)
XJPEG_DEFINE_IDCT(DORVJ_DoIdct2x2For4x4,
                  (coef[1] || coef[9] ? DORVJ_DoIdct2x2AllFor4x4 : DORVJ_DoIdct1x2For4x4))
XJPEG_DEFINE_IDCT(DORVJ_DoIdct3x3For4x4, fast_idct<fast_four_point, 3, 3, 4>)

}  // namespace xjpeg
