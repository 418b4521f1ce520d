// The encoder's kernels in plain C++: what every vector kernel is tested against.
#include <cstdlib>

#include "kernels/encode/block_coder.h"
#include "kernels/encode/forward_dct.h"
#include "kernels/encode/kernel_set.h"

namespace xjpeg {
namespace {

constexpr int kMidSample = 128;

// Chroma keeps full resolution, one sample a pixel. The input rows count from 0 but the plane rows
// from first_row, and the fourth byte of a pixel is never read.
template <int kRed, int kBlue>
void rgb_to_ycc(uint32_t width, const uint8_t* const* pixels, uint8_t* const* const* planes,
                uint32_t first_row, int rows) {
  for (int row = 0; row < rows; ++row) {
    uint8_t* const y = planes[0][first_row + row];
    uint8_t* const cb = planes[1][first_row + row];
    uint8_t* const cr = planes[2][first_row + row];
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* pixel = pixels[row] + 4 * x;
      const int r = pixel[kRed], g = pixel[1], b = pixel[kBlue];
      y[x] = jfif::luma(r, g, b);
      cb[x] = jfif::blue_chroma(r, g, b);
      cr[x] = jfif::red_chroma(r, g, b);
    }
  }
}

void level_shift(const uint8_t* const* rows, uint32_t column, int16_t* block) {
  for (int y = 0; y < kBlockSide; ++y) {
    // Samples of 0 to 255 become -128 to 127, stored row after row without gaps.
    for (int x = 0; x < kBlockSide; ++x) *block++ = rows[y][column + x] - kMidSample;
  }
}

void quantize_block(int16_t* out, const uint16_t* divisors, const int16_t* in) {
  for (int i = 0; i < kBlockSize; ++i) {
    // Multiplying by a reciprocal and shifting replaces the division. The sign is set aside so
    // that both signs round alike: with a correction of 1, a reciprocal of 32768 and a shift entry
    // of 0, 5 gives 6 * 32768 >> 16 = 3, and -5 gives -3.
    const uint32_t magnitude = std::abs(in[i]) + divisors[kCorrectionRow + i];
    // The cast lets a stored entry be negative, for a shift below 16.
    const int shift = 16 + static_cast<int16_t>(divisors[kShiftRow + i]);
    const int quotient = magnitude * divisors[kReciprocalRow + i] >> shift;
    out[i] = in[i] < 0 ? -quotient : quotient;
  }
}

}  // namespace

// The three step kernels are named again as arguments of transform, so replace a step in both
// places.
const EncodeKernels kPortableEncodeKernels = {
    .rgbx_to_ycc = rgb_to_ycc<0, 2>,
    .bgrx_to_ycc = rgb_to_ycc<2, 0>,
    .rgbx_to_ycc_420 = portable::rgbx_to_ycc_420,
    .bgrx_to_ycc_420 = portable::bgrx_to_ycc_420,
    .level_shift = level_shift,
    .forward_dct = portable_fdct_islow,
    .quantize = quantize_block,
    .transform = transform_in_steps<level_shift, portable_fdct_islow, quantize_block>,
    .encode_block = block_coder::encode_block<PortableCoefficients>,
};

}  // namespace xjpeg
