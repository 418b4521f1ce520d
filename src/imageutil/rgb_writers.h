// Row writers: lay a row of working words down as pixels, in the direction of a rotation.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"
#include "xjpeg/pixel_format.h"

// Writes `width` pixels from `dst` on: rightwards at 0 degrees, downwards at 90, leftwards at 180,
// upwards at 270, and not at all otherwise. The stride counts pixels.
using RowWriterFn = void(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
                         int32_t degrees);

// The same for any of the five formats; another format writes nothing.
using AnyRowWriterFn = void(const uint32_t* row, int32_t width, uint8_t* dst, int32_t dst_stride,
                            int32_t degrees, PixelFormat dst_format);

// For rows of SampleAccumulators that hold four samples.
XJPEG_API RowWriterFn __ZemWriteOutputRGB565;
XJPEG_API RowWriterFn __ZemWriteOutputRGB888;
XJPEG_API RowWriterFn __ZemWriteOutputARGB8888;
XJPEG_API RowWriterFn __ZemWriteOutputRGBA8888;
XJPEG_API RowWriterFn __ZemWriteOutputBGRA8888;
XJPEG_API AnyRowWriterFn __ZemWriteOutput;

// For rows of SampleAccumulators that hold one sample.
XJPEG_API RowWriterFn __ZemWriteOutputRGB5651S;
XJPEG_API RowWriterFn __ZemWriteOutputRGB8881S;
XJPEG_API RowWriterFn __ZemWriteOutputARGB88881S;
XJPEG_API RowWriterFn __ZemWriteOutputRGBA88881S;
XJPEG_API RowWriterFn __ZemWriteOutputBGRA88881S;
XJPEG_API AnyRowWriterFn __ZemWriteOutput1S;

namespace xjpeg {

// For rows of words in the layout kWithAlpha.
AnyRowWriterFn write_row_with_alpha;

}  // namespace xjpeg
