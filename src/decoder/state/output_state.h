// The output stage's own state: upsampling, resampling and the place of the next pixel.
#pragma once

#include <cstdint>

#include "xjpeg/pixel_format.h"

namespace xjpeg {

struct OutputState {
  PixelFormat out_format = XJPEG_RGB565;
  int32_t rows_written = 0;  // rows of OutputGeometry::wanted that are in the caller's buffer
  int32_t row_limit = 0;     // the stage pauses when rows_written gets here
};

}  // namespace xjpeg
