// The portable twins of libjpeg-turbo's inverse DCTs.
#include "kernels/decode/block_idct.h"

#include "kernels/decode/idct_passes.h"
#include "pixel/color.h"

namespace xjpeg::portable {
namespace {

// Sums of adjacent outputs of the eight-point transform, written out as weights of its inputs.
Lines sums_of_two(const Lines& in) {
  // Input 4 has no term: it enters the two outputs of a pair with opposite signs and cancels.
  // Input 0 enters both alike, hence the extra bit of shift.
  const Lanes dc = in[0] << (kConstantBits + 1);
  const Lanes even = in[2] * 15137 - in[6] * 6270;
  return butterflies({dc + even, dc - even},
                     {in[1] * 20995 + in[3] * 7373 - in[5] * 4926 - in[7] * 4176,
                      in[1] * 8697 - in[3] * 17799 + in[5] * 11893 - in[7] * 1730});
}

// Over four adjacent outputs inputs 2, 4 and 6 cancel, which leaves input 0, counted four times,
// and the odd inputs.
Lines sums_of_four(const Lines& in) {
  return butterflies({in[0] << (kConstantBits + 2)},
                     {in[1] * 29692 - in[3] * 10426 + in[5] * 6967 - in[7] * 5906});
}

Lines fast_rows(const Lines& in) {
  Lines out = fast_eight_point(in);
  // Drops the 2 fractional bits that the multipliers brought and the 3 bits of gain, 5 in all,
  // since the column pass shifts nothing out.
  for (Lanes& value : out) value = shift_right_signed(value, kKeptBits + kGainBits);
  return out;
}

template <int Side, auto Down, auto Across>
void saturating_idct(const void* table, const int16_t* coef, uint8_t* const* rows,
                     uint32_t column) {
  transform_block<Pass<kBlockSide, Side, Down>, Pass<kBlockSide, Side, Across>>(
      dequantizer<int16_t>(table, coef), sample_writer<Side, Side>(rows, column, [](int32_t x) {
        return clamp_sample(x + kLevelShift);
      }));
}

// Bits is the scale of Run's outputs: 13 drops 11 bits after the first pass and 18 after the
// second, so 2 fractional bits survive between them.
template <int Side, auto Run, int Bits>
constexpr BlockIdct* kRounded = saturating_idct<Side, descaled<Run, Bits - kKeptBits>,
                                                descaled<Run, Bits + kKeptBits + kGainBits>>;

}  // namespace

void idct_accurate(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  kRounded<8, eight_point, kConstantBits>(table, coef, rows, column);
}

void idct_fast(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  saturating_idct<8, fast_eight_point, fast_rows>(table, coef, rows, column);
}

void idct_half(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  // The extra bit halves each sum of two, so a sample is the mean of a 2x2 square of the full
  // transform, up to rounding and clamping.
  kRounded<4, sums_of_two, kConstantBits + 1>(table, coef, rows, column);
}

void idct_quarter(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column) {
  kRounded<2, sums_of_four, kConstantBits + 2>(table, coef, rows, column);
}

}  // namespace xjpeg::portable
