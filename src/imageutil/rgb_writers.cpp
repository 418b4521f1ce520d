// One row writer, instantiated for each kind of working word and each destination format.

#include "imageutil/rgb_writers.h"

#include <cstddef>

#include "imageutil/rgb_formats.h"
#include "kernels/cpu.h"
#include "pixel/turn_steps.h"

namespace xjpeg {
namespace {

// `step` is the signed distance in bytes from one pixel to the next, and `dst` is where row[0]
// lands, so a negative step writes to addresses below `dst`.
template <class Pixel, WordLayout kLayout>
XJPEG_INLINE void store_stepping(const uint32_t* row, ptrdiff_t width, uint8_t* __restrict dst,
                                 ptrdiff_t step) {
  for (ptrdiff_t n = 0; n < width; ++n) store_word<Pixel, kLayout>(dst + n * step, row[n]);
}

// Passing the step as a constant leaves a loop over adjacent pixels once inlined, which suits
// vector code.
template <class Pixel, WordLayout kLayout>
XJPEG_INLINE void store_rightwards(const uint32_t* row, ptrdiff_t width, uint8_t* __restrict dst) {
  store_stepping<Pixel, kLayout>(row, width, dst, Pixel::kBytes);
}

// The word layout is fixed at compile time and the pixel format picked once a row, so the loops
// over pixels test neither.
template <WordLayout kLayout>
void write_row(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
               int32_t degrees, PixelFormat format) {
  const std::optional<Rotation> rotation = rotation_of_degrees(degrees);
  if (!rotation || width <= 0) return;
  with_rgb_pixel(format, [&]<class Pixel>(Pixel) {
    // The caller has already placed `dst` at the row's first pixel, so only the step is needed.
    // With two-byte pixels and a stride of 100 it is 2 at 0 degrees, 200 at 90, -2 at 180 and -200
    // at 270.
    const ptrdiff_t step = turn_steps(*rotation, {width, 1}, dst_stride, Pixel::kBytes).pixel_step;
    // Testing the step rather than the degrees also catches 90 degrees with a stride of 1, where
    // the pixels are adjacent too.
    if (step == Pixel::kBytes) {
      vectorized<store_rightwards<Pixel, kLayout>>(row, width, dst);
    } else {
      store_stepping<Pixel, kLayout>(row, width, dst, step);
    }
  });
}

}  // namespace

void write_row_with_alpha(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
                          int32_t degrees, PixelFormat dst_format) {
  write_row<kWithAlpha>(row, width, dst, dst_stride, degrees, dst_format);
}

}  // namespace xjpeg

using namespace xjpeg;

// The division by four happens here, as each pixel is stored: for four-byte pixels a channel sum
// of 165 becomes 41. Nothing in a word tells its layout, so rows must come from a fill that sums
// four samples.
void __ZemWriteOutput(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
                      int32_t degrees, PixelFormat dst_format) {
  write_row<kMeanOfFour>(row, width, dst, dst_stride, degrees, dst_format);
}

void __ZemWriteOutput1S(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
                        int32_t degrees, PixelFormat dst_format) {
  write_row<kOneSample>(row, width, dst, dst_stride, degrees, dst_format);
}

// Each of these fixes the destination format and leaves the checks on width and degrees to
// write_row.
#define XJPEG_ROW_WRITER(name, any_writer, format)                                \
  void name(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride, \
            int32_t degrees) {                                                    \
    any_writer(row, width, dst, dst_stride, degrees, format);                     \
  }

XJPEG_ROW_WRITER(__ZemWriteOutputRGB565, __ZemWriteOutput, XJPEG_RGB565)
XJPEG_ROW_WRITER(__ZemWriteOutputRGB888, __ZemWriteOutput, XJPEG_RGB888)
XJPEG_ROW_WRITER(__ZemWriteOutputARGB8888, __ZemWriteOutput, XJPEG_ARGB8888)
XJPEG_ROW_WRITER(__ZemWriteOutputRGBA8888, __ZemWriteOutput, XJPEG_RGBA8888)
XJPEG_ROW_WRITER(__ZemWriteOutputBGRA8888, __ZemWriteOutput, XJPEG_BGRA8888)
XJPEG_ROW_WRITER(__ZemWriteOutputRGB5651S, __ZemWriteOutput1S, XJPEG_RGB565)
XJPEG_ROW_WRITER(__ZemWriteOutputRGB8881S, __ZemWriteOutput1S, XJPEG_RGB888)
XJPEG_ROW_WRITER(__ZemWriteOutputARGB88881S, __ZemWriteOutput1S, XJPEG_ARGB8888)
XJPEG_ROW_WRITER(__ZemWriteOutputRGBA88881S, __ZemWriteOutput1S, XJPEG_RGBA8888)
XJPEG_ROW_WRITER(__ZemWriteOutputBGRA88881S, __ZemWriteOutput1S, XJPEG_BGRA8888)
