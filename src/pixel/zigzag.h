// The order in which JPEG codes the coefficients of a block (T.81 figure A.6).
#pragma once

#include <array>
#include <cstdint>

namespace xjpeg {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockSize = kBlockSide * kBlockSide;

// Row-major index of each zig-zag position. A damaged run can overshoot the block by up to 16
// positions; those all name the last coefficient.
inline constexpr auto DORVJ_NATURAL_ORDER = [] {
  std::array<uint8_t, kBlockSize + 16> order{};
  order.fill(kBlockSize - 1);
  int position = 0;
  for (int diagonal = 0; diagonal < 2 * kBlockSide - 1; ++diagonal) {
    for (int step = 0; step <= diagonal; ++step) {
      const int row = diagonal % 2 ? step : diagonal - step;
      const int column = diagonal - row;
      if (row < kBlockSide && column < kBlockSide) order[position++] = row * kBlockSide + column;
    }
  }
  return order;
}();

}  // namespace xjpeg
