// The few pixel operations that only the natives need. No picture here has row padding.
#pragma once

#include <cstdint>

#include "pixel/geometry.h"
#include "xjpeg/api.h"

// Copies columns x0 to x1 - 1 of rows y0 to y1 - 1. Returns 1, or 0 with nothing copied when they
// do not lie inside the source.
XJPEG_API int getSubImageBuffer(const uint8_t* src, uint8_t* dst, int src_width, int src_height,
                                int pixel_bytes, int x0, int x1, int y0, int y1);

// RGBA8888 to I420 in the video range of BT.601. Each 2 x 2 block has its first pixel's chroma.
XJPEG_API void argb88882Yuv420p(uint8_t* dst, const uint8_t* src, int width, int height);

namespace xjpeg::jni {

// Full-range I420 to opaque RGBA8888.
void i420_to_rgba(const uint8_t* i420, Size size, uint8_t* rgba);

}  // namespace xjpeg::jni
