// Shrinks a camera's packed 4:2:2 frame into I420, say for a thumbnail. No encode calls it.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

namespace xjpeg::enc {

// Each output pixel is the mean of four source pixels, at the quarter points of its cell. Source
// rows are whole groups Y, U, Y, V and begin 2 x `source_stride` bytes apart. `out` receives an
// I420 picture; it is left alone when a size is not positive or memory runs out.
XJPEG_API void __zem_jpeg_enc_down_scale_yuv422(const uint8_t* source, int32_t source_width,
                                                int32_t source_height, int32_t source_stride,
                                                uint8_t* out, int32_t width, int32_t height);

struct PlaneCursors {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
};

// Writes one row of means and moves the cursors past it. Each sum holds four samples of Y, U and V
// in three 10-bit fields, Y highest. Chroma is taken from even rows and even columns.
XJPEG_API void __zem_jpeg_enc_write_yuv_to_yuv420(const uint32_t* sums, int32_t count,
                                                  PlaneCursors* cursors, uint32_t row);

}  // namespace xjpeg::enc
