// RGB to YCbCr by the JFIF formulas, with the chroma averaged over squares of 2 x 2 pixels in the
// same pass, so that each pixel is read once.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// The JFIF weights with 16 fraction bits. Chroma rounds by just under a half, to stay below 256.
namespace jfif {
inline constexpr int kHalf = 1 << 15;
inline constexpr int kChromaBias = (128 << 16) + kHalf - 1;
inline constexpr int kRedToLuma = 19595, kGreenToLuma = 38470, kBlueToLuma = 7471;
inline constexpr int kRedToBlue = 11059, kGreenToBlue = 21709, kBlueToBlue = 32768;
inline constexpr int kRedToRed = 32768, kGreenToRed = 27439, kBlueToRed = 5329;

constexpr int luma(int r, int g, int b) {
  return (kRedToLuma * r + kGreenToLuma * g + kBlueToLuma * b + kHalf) >> 16;
}
constexpr int blue_chroma(int r, int g, int b) {
  return (-kRedToBlue * r - kGreenToBlue * g + kBlueToBlue * b + kChromaBias) >> 16;
}
constexpr int red_chroma(int r, int g, int b) {
  return (kRedToRed * r - kGreenToRed * g - kBlueToRed * b + kChromaBias) >> 16;
}
}  // namespace jfif

// Converts two rows of `width` 4-byte pixels into two rows of Y and one row of each chroma, whose
// samples are the means of four converted samples as average_2x2 takes them (row_loops.h). An odd
// width repeats its last column.
using RgbToYcc420 = void(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                         uint8_t* cb, uint8_t* cr);

namespace portable {
RgbToYcc420 rgbx_to_ycc_420, bgrx_to_ycc_420;
}
#ifdef XJPEG_KERNELS_NEON
namespace neon {
RgbToYcc420 rgbx_to_ycc_420, bgrx_to_ycc_420;
}
#elif defined(XJPEG_KERNELS_X86)
namespace avx2 {
RgbToYcc420 rgbx_to_ycc_420, bgrx_to_ycc_420;
}
#endif

}  // namespace xjpeg
