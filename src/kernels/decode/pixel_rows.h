// Rows of samples into rows of RGB565 or 32-bit pixels. The pixels may have any alignment.
#pragma once

#include <cstdint>
#include <type_traits>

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

// Calls `visit` with `format` as a constant: one of the 32-bit formats, or else RGB565.
template <class Visit>
void with_rgb_format(PixelFormat format, Visit visit) {
  switch (format) {
    case XJPEG_RGBA8888:
      return visit(std::integral_constant<PixelFormat, XJPEG_RGBA8888>{});
    case XJPEG_BGRA8888:
      return visit(std::integral_constant<PixelFormat, XJPEG_BGRA8888>{});
    case XJPEG_ARGB8888:
      return visit(std::integral_constant<PixelFormat, XJPEG_ARGB8888>{});
    default:
      return visit(std::integral_constant<PixelFormat, XJPEG_RGB565>{});
  }
}

// The forms that the kernel sets hold, for 32-bit pixels only, and pairs at 4:2:0 only.
#if defined(XJPEG_KERNELS_X86)
// libjpeg-turbo's.
namespace sse2 {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace sse2
namespace avx2_turbo {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace avx2_turbo
// Ours (ycc_rows_avx2.cpp), which take RGB565 too, and pairs at 4:4:4 too.
namespace avx2 {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace avx2
#elif defined(XJPEG_KERNELS_NEON)
// libjpeg-turbo's.
namespace neon_turbo {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
}  // namespace neon_turbo
// Ours (ycc_rows_neon.cpp), which take RGB565 too, and pairs at 4:4:4 too.
namespace neon {
void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels);
void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next);
// Ours, but libjpeg-turbo's for rows of full chroma into the 32-bit formats.
void ycc_to_pixels_but_full_chroma(PixelFormat format, const YccRow& row, uint8_t* pixels);
}  // namespace neon
#endif

}  // namespace xjpeg
