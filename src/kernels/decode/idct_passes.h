// The two-pass frame that all our inverse DCTs share, and the one-dimensional transforms for it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "kernels/decode/lanes.h"
#include "pixel/zigzag.h"
#include "platform/arithmetic.h"

namespace xjpeg {

// Four lines of a block side by side: the inputs or the outputs of four transforms.
using Lines = std::array<Lanes, kBlockSide>;

// One direction of a transform: the first Inputs frequencies give Outputs values.
template <int Inputs, int Outputs, Lines (*Run)(const Lines&)>
struct Pass {
  static constexpr int kInputs = Inputs;
  static constexpr int kOutputs = Outputs;
  static XJPEG_INLINE Lines run(const Lines& in) { return Run(in); }
};

// Transforms the columns, then the rows. `dequantize(k)` gives the coefficients k to k + 3;
// `emit(row, values)` takes up to four rows from `row` on, values[column][row in the group].
template <class Down, class Across, class Dequantize, class Emit>
XJPEG_INLINE void transform_block(Dequantize dequantize, Emit emit) {
  constexpr int kGroups = divide_up(Across::kInputs, kLanes);
  Lines columns[kGroups];
#pragma GCC unroll 2
  for (int group = 0; group < kGroups; ++group) {
    Lines in{};
#pragma GCC unroll 8
    for (int v = 0; v < Down::kInputs; ++v) in[v] = dequantize(v * kBlockSide + group * kLanes);
    columns[group] = Down::run(in);
  }
#pragma GCC unroll 2
  for (int row = 0; row < Down::kOutputs; row += kLanes) {
    Lines in{};
    transpose(&columns[0][row], &in[0]);
    if constexpr (kGroups > 1) transpose(&columns[1][row], &in[kLanes]);
    for (int u = Across::kInputs; u < kGroups * kLanes; ++u) in[u] = Lanes{};
    emit(row, Across::run(in));
  }
}

template <class Multiplier, int Shift = 0>
XJPEG_INLINE auto dequantizer(const void* table, const int16_t* coef) {
  return [multipliers = static_cast<const Multiplier*>(table), coef](int k) {
    return shift_right_signed(load_lanes(coef + k) * load_lanes(multipliers + k), Shift);
  };
}

// An `emit` that stores sample(value) for each value of a Width x Height block.
template <int Width, int Height, class Sample>
XJPEG_INLINE auto sample_writer(uint8_t* const* rows, uint32_t column, Sample sample) {
  return [=](int first, const Lines& values) {
    for (int r = 0; r < std::min(Height, kLanes); ++r) {
      uint8_t* out = rows[first + r] + column;
      for (int c = 0; c < Width; ++c) out[c] = sample(static_cast<int32_t>(values[c][r]));
    }
  };
}

// Every transform ends by mirroring: output i is even[i] + odd[i], its opposite even[i] - odd[i].
template <size_t Half>
XJPEG_INLINE Lines butterflies(const Lanes (&even)[Half], const Lanes (&odd)[Half]) {
  Lines out{};
#pragma GCC unroll 4
  for (size_t i = 0; i < Half; ++i) {
    out[i] = even[i] + odd[i];
    out[2 * Half - 1 - i] = even[i] - odd[i];
  }
  return out;
}

// The accurate transforms have constants of 13 fractional bits and keep 2 between the passes. The
// two passes together give eight times the sample.
inline constexpr int kConstantBits = 13;
inline constexpr int kKeptBits = 2;
inline constexpr int kGainBits = 3;

// A factor with kConstantBits fractional bits, rounded.
constexpr int32_t fixed(double factor) {
  return static_cast<int32_t>(factor * (1 << kConstantBits) + 0.5);
}

// The factors of the eight-point transform, named by their first digits. With c(k) = cos(k pi /
// 16), each is sqrt(2) times the sum that its comment gives.
inline constexpr int32_t k0_298 = fixed(0.298631336);  // c3 + c5 - c1 - c7
inline constexpr int32_t k0_390 = fixed(0.390180644);  // c3 - c5
inline constexpr int32_t k0_541 = fixed(0.541196100);  // c6
inline constexpr int32_t k0_765 = fixed(0.765366865);  // c2 - c6
inline constexpr int32_t k0_899 = fixed(0.899976223);  // c3 - c7
inline constexpr int32_t k1_175 = fixed(1.175875602);  // c3
inline constexpr int32_t k1_501 = fixed(1.501321110);  // c1 + c3 - c5 - c7
inline constexpr int32_t k1_847 = fixed(1.847759065);  // c2 + c6
inline constexpr int32_t k1_961 = fixed(1.961570560);  // c3 + c5
inline constexpr int32_t k2_053 = fixed(2.053119869);  // c1 + c3 - c5 + c7
inline constexpr int32_t k2_562 = fixed(2.562915447);  // c1 + c3
inline constexpr int32_t k3_072 = fixed(3.072711026);  // c1 + c3 + c5 - c7
static_assert(k0_298 == 2446 && k0_541 == 4433 && k3_072 == 25172, "libjpeg-turbo's roundings");

// The plane rotation by 3 pi / 8, times sqrt(2).
XJPEG_INLINE std::array<Lanes, 2> rotate(Lanes low, Lanes high) {
  const Lanes shared = (low + high) * k0_541;
  return {shared + low * k0_765, shared - high * k1_847};
}

XJPEG_INLINE Lines two_point(const Lines& in) { return butterflies({in[0]}, {in[1]}); }

// Gives kConstantBits - Drop fractional bits.
template <int Drop>
XJPEG_INLINE Lines four_point(const Lines& in) {
  constexpr int kScale = kConstantBits - Drop;
  constexpr uint32_t kHalf = (1u << Drop) / 2;
  const auto [a, b] = rotate(in[1], in[3]);
  return butterflies({(in[0] + in[2]) << kScale, (in[0] - in[2]) << kScale},
                     {shift_right_signed(a + kHalf, Drop), shift_right_signed(b + kHalf, Drop)});
}

// Loeffler, Ligtenberg and Moschytz's transform; gives kConstantBits fractional bits.
XJPEG_INLINE Lines eight_point(const Lines& in) {
  const Lines even = four_point<0>({in[0], in[2], in[4], in[6]});
  const Lanes all = (in[1] + in[3] + in[5] + in[7]) * k1_175;
  const Lanes z17 = (in[1] + in[7]) * k0_899;
  const Lanes z35 = (in[3] + in[5]) * k2_562;
  const Lanes z37 = all - (in[3] + in[7]) * k1_961;
  const Lanes z15 = all - (in[1] + in[5]) * k0_390;
  return butterflies({even[0], even[1], even[2], even[3]},
                     {in[1] * k1_501 - z17 + z15, in[3] * k3_072 - z35 + z37,
                      in[5] * k2_053 - z35 + z15, in[7] * k0_298 - z17 + z37});
}

// `Run`, with `Drop` bits rounded off its outputs.
template <auto Run, int Drop>
XJPEG_INLINE Lines descaled(const Lines& in) {
  Lines out = Run(in);
#pragma GCC unroll 8
  for (Lanes& value : out) value = shift_right_signed(value + (1u << Drop) / 2, Drop);
  return out;
}

// The fast transforms have constants of 8 fractional bits and never round.
XJPEG_INLINE Lanes times_fraction(Lanes value, int32_t numerator) {
  return shift_right_signed(value * static_cast<uint32_t>(numerator), 8);
}

// Arai, Agui and Nakajima's transform, whose inputs carry its scale factors. The constants are
// 1.414213562, 1.847759065, 2.613125930 and 1.082392200.
XJPEG_INLINE Lines fast_eight_point(const Lines& in) {
  const Lanes sum04 = in[0] + in[4], difference04 = in[0] - in[4], sum26 = in[2] + in[6];
  const Lanes turned26 = times_fraction(in[2] - in[6], 362) - sum26;

  const Lanes sum17 = in[1] + in[7], difference17 = in[1] - in[7];
  const Lanes sum53 = in[5] + in[3], difference53 = in[5] - in[3];
  const Lanes shared = times_fraction(difference17 + difference53, 473);
  const Lanes odd0 = sum17 + sum53;
  const Lanes odd1 = shared + times_fraction(difference53, -669) - odd0;
  const Lanes odd2 = times_fraction(sum17 - sum53, 362) - odd1;
  const Lanes odd3 = shared - times_fraction(difference17, 277) - odd2;
  return butterflies(
      {sum04 + sum26, difference04 + turned26, difference04 - turned26, sum04 - sum26},
      {odd0, odd1, odd2, odd3});
}

}  // namespace xjpeg
