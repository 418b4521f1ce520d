// Which kernel gives which block size, and which form of multiplier table each one reads.
#include "decoder/output/idct.h"

#include <algorithm>
#include <initializer_list>

namespace xjpeg {
namespace {

bool is_one_of(IdctFn kernel, std::initializer_list<IdctFn> kernels) {
  return std::find(kernels.begin(), kernels.end(), kernel) != kernels.end();
}

// The scale factor that the fast transform leaves out of coefficient k, in 14 fractional bits.
constexpr auto kAanFactors = [] {
  // sqrt(2) cos(n pi / 16), but 1 for n = 0.
  constexpr double kFactor[kBlockSide] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                          1.0, 0.785694958, 0.541196100, 0.275899379};
  std::array<int32_t, kBlockSize> factors{};
  for (int k = 0; k < kBlockSize; ++k) {
    // Row k / 8 and column k % 8 each bring a factor, and 0.5 rounds the product to nearest. Entry
    // 0 is 16384; entry 9, the largest, is 31521.
    factors[k] = static_cast<int32_t>(kFactor[k / 8] * kFactor[k % 8] * (1 << 14) + 0.5);
  }
  return factors;
}();

template <class Multiplier, class Entry>
void fill(Multiplier* table, Entry entry) {
  for (int k = 0; k < kBlockSize; ++k) {
    table[k] = static_cast<Multiplier>(entry(k));
  }
}

}  // namespace

// Both sides must match an entry, so 8x2 gives null.
IdctFn idct_for_size(Size size) {
  static constexpr struct {
    Size size;
    IdctFn kernel;
  } kKernels[] = {
      {{8, 8}, DORVJ_DoIdct_islow}, {{8, 4}, DORVJ_DoIdct_8x4},  {{4, 8}, DORVJ_DoIdct_4x8},
      {{4, 4}, DORVJ_DoIdct_4x4},   {{4, 2}, DORVJ_DoIdct_4x2},  {{2, 4}, DORVJ_DoIdct_2x4},
      {{2, 2}, DORVJ_DoIdct_2x2},   {{2, 1}, DORVJ_DoIdct_2x1},  {{1, 2}, DORVJ_DoIdct_1x2},
      {{1, 1}, DORVJ_DoIdct_1x1},   {{3, 3}, DORVJ_DoIdct_8to3},
  };
  for (const auto& entry : kKernels) {
    if (entry.size == size) return entry.kernel;
  }
  return nullptr;
}

void build_idct_table(IdctFn kernel, const QuantTable& quantisers, MultiplierTable& table) {
  const auto plain = [&](int k) { return quantisers[k]; };
  // At most 31521 x 65535, which fits 31 bits.
  const auto scaled = [&](int k) { return kAanFactors[k] * quantisers[k]; };

  // The table's type has to match the kernel's reads: the reduced kernels take 16-bit multipliers
  // where their sides differ and 32-bit ones where they are equal.
  if (is_one_of(kernel, {DORVJ_DoIdct_islow, DORVJ_DoIdct_8x4, DORVJ_DoIdct_4x8, DORVJ_DoIdct_4x2,
                         DORVJ_DoIdct_2x4, DORVJ_DoIdct_2x1, DORVJ_DoIdct_1x2,
                         DORVJ_DoIdct_4x4_Prog, DORVJ_DoIdct4x4For4x4, DORVJ_DoIdct_4to1})) {
    fill(table.narrow, plain);
  } else if (is_one_of(kernel, {DORVJ_DoIdct_4x4, DORVJ_DoIdct_2x2, DORVJ_DoIdct_1x1})) {
    // dc_sample() reads wide[0] directly, so the 1x1 kernel depends on this form too.
    fill(table.wide, plain);
  } else if (kernel == DORVJ_DoIdct8By8) {
    // Two of the 14 fractional bits remain, rounded: a quantiser of 16 at k = 0 gives (262144 +
    // 2048) >> 12 = 64, which is 16 x 4.
    fill(table.narrow, [&](int k) { return (scaled(k) + (1 << 11)) >> 12; });
  } else {
    // Every kernel not named above lands here, the 3x3 one included. Dividing by 4 leaves the 12
    // fractional bits that fast_dequantizer() counts on: 16 at k = 0 becomes 65536.
    fill(table.wide, [&](int k) { return scaled(k) / 4; });
  }
}

}  // namespace xjpeg
