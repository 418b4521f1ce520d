// Rectangles from a region decoder, in the colour modes that Java asks for.
#pragma once

#include <cstdint>

#include "pixel/geometry.h"
#include "xjpeg/dec_info.h"

// Decodes a rectangle of the image at 1/sample into a buffer of w x h pixels. The rectangle may
// reach past any edge of the image or miss it altogether: out there an RGB buffer is left alone and
// a YUV buffer becomes black. Returns 1 or 0, and -1 for a null record.
XJPEG_API int DoDecodeRegionEx(uint8_t* out, DecInfo* info, int x, int y, int w, int h,
                               int color_mode, int sample);

namespace xjpeg::jni {

enum ColorMode { kColorRgba = 0, kColorRgb565 = 1, kColorI420 = 2, kColorNv21 = 18 };

// kNoFormat for a mode that is not listed.
PixelFormat color_mode_format(int color_mode);

// For a rectangle that begins inside the image. Returns 1 or 0.
int decode_region(DecInfo& info, uint8_t* out, Rect rect, PixelFormat format, int sample);

}  // namespace xjpeg::jni
