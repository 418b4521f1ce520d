// Rows of samples into rows of RGB565 or 32-bit pixels. The pixels may have any alignment.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"
#include "xjpeg/pixel_format.h"

namespace xjpeg {

// The vector kernels load whole vectors: a row of samples starts on a 16-byte boundary, and this
// many bytes after its last sample may be read.
inline constexpr int kSampleRowSlack = 64;

// The columns [first, first + width) of three rows.
struct YccRow {
  const uint8_t* y;
  const uint8_t* cb;
  const uint8_t* cr;
  int first;
  int width;
  int chroma_shift = 0;  // 1 when two columns share each chroma sample
};

struct RgbRow {
  const uint8_t* r;
  const uint8_t* g;
  const uint8_t* b;
  int width;
};

void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void rgb_to_pixels(PixelFormat format, const RgbRow& row, uint8_t* pixels);

// Two rows that share their chroma rows: `row`, then the same with the luma row `y_next`. At 4:2:0
// into 32-bit pixels the vector kernels convert each chroma pair once for both rows.
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);

namespace portable {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
}

// The forms that the kernel sets hold, for 32-bit pixels only, and pairs at 4:2:0 only.
#if defined(XJPEG_KERNELS_X86)
namespace sse2 {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace sse2
namespace avx2 {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace avx2
#elif defined(XJPEG_KERNELS_NEON)
namespace neon {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace neon
#endif

}  // namespace xjpeg
