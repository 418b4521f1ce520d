// Where the progressive decoders put a coefficient of a given zig-zag position, and its bit in the
// block's mask of non-zero coefficients.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "decoder/state/coefficients.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// Positions past the block, where a damaged run ends, all name the last coefficient, as in
// DORVJ_NATURAL_ORDER. On a 32-bit processor a load of the bit costs less than a shift of a 64-bit
// word, and one table for both keeps a register free.
struct CoefficientPlaces {
  static constexpr size_t kCount = DORVJ_NATURAL_ORDER.size();

  std::array<CoefficientMask, kCount> bit;
  std::array<uint8_t, kCount> index;
};

inline constexpr CoefficientPlaces kPlaces = [] {
  CoefficientPlaces places{};
  for (size_t k = 0; k < CoefficientPlaces::kCount; ++k) {
    places.index[k] = DORVJ_NATURAL_ORDER[k];
    places.bit[k] = CoefficientMask{1} << std::min<size_t>(k, kBlockSize - 1);
  }
  return places;
}();

}  // namespace xjpeg
