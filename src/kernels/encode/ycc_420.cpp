// The plain forms of the converters with averaged chroma, which the vector forms finish rows with.
#include "kernels/encode/ycc_420.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace xjpeg {
namespace {

// The bias of the mean alternates between 1 and 2, so that halves do not all drift upwards.
constexpr int mean_bias(uint32_t output) { return 1 + output % 2; }

template <int kRed, int kBlue>
void rgb_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma, uint8_t* cb,
                    uint8_t* cr) {
  const auto colour = [pixels](int row, uint32_t x) {
    const uint8_t* pixel = pixels[row] + size_t{4} * x;
    return std::array<int, 3>{pixel[kRed], pixel[1], pixel[kBlue]};
  };
  for (int row = 0; row < 2; ++row) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto [r, g, b] = colour(row, x);
      luma[row][x] = jfif::luma(r, g, b);
    }
  }
  for (uint32_t x = 0; x < width; x += 2) {
    int blue = 0, red = 0;
    for (int row = 0; row < 2; ++row) {
      for (const uint32_t column : {x, std::min(x + 1, width - 1)}) {
        const auto [r, g, b] = colour(row, column);
        blue += jfif::blue_chroma(r, g, b);
        red += jfif::red_chroma(r, g, b);
      }
    }
    cb[x / 2] = (blue + mean_bias(x / 2)) >> 2;
    cr[x / 2] = (red + mean_bias(x / 2)) >> 2;
  }
}

}  // namespace

void portable::rgbx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                               uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<0, 2>(width, pixels, luma, cb, cr);
}

void portable::bgrx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                               uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<2, 0>(width, pixels, luma, cb, cr);
}

}  // namespace xjpeg
