// The scalers that the RGB resize functions choose from.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"
#include "xjpeg/pixel_format.h"

// Sizes, strides, formats and degrees are as in xjpeg/imageutil.h.
using RgbScalerFn = void(const uint8_t* src, int32_t src_width, int32_t src_height,
                         int32_t src_stride, PixelFormat src_format, uint8_t* dst,
                         int32_t dst_width, int32_t dst_height, int32_t dst_stride,
                         PixelFormat dst_format, int32_t degrees);

// The mean of four samples. Both work at any ratio and differ in how they round the three-quarter
// point; the shrinking one writes nothing at equal sizes.
XJPEG_API RgbScalerFn __ZemDownScaleRGB;
XJPEG_API RgbScalerFn __ZemUpScaleRGB;

// The centre sample. The two are alike.
XJPEG_API RgbScalerFn __zemDownScaleRGB1S;
XJPEG_API RgbScalerFn __zemUpScaleRGB1S;

// Conversion and rotation alone, keeping alpha. Writes nothing when the source does not fit.
XJPEG_API RgbScalerFn __ZemSameScaleRGB;
