// The bands in which the functions of xjpeg/rotate.h turn an image.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"
#include "xjpeg/pixel_format.h"

// Some rows of the source, and with them the chroma rows that start there. Jobs with different
// rows write different bytes.
struct RotateJob {
  const uint8_t* src;
  uint8_t* dst;  // of the same size in bytes
  int32_t width;
  int32_t height;
  int32_t start_row;
  int32_t row_count;
  PixelFormat format;
};

// Move the job's rows to their places in `dst`. A null job, or a format that is not turned, does
// nothing.
XJPEG_API void _tovek_rotate_90(const RotateJob* job);
XJPEG_API void _tovek_rotate_180(const RotateJob* job);
XJPEG_API void _tovek_rotate_270(const RotateJob* job);
