// What the calls of the convenience API have in common.
#pragma once

#include "xjpeg/pixel_format.h"

namespace xjpeg::capi {

inline constexpr char kTag[] = "TK_IMAGE_UTIL";

constexpr bool is_frame_format(PixelFormat format) {
  return format == XJPEG_I420 || format == XJPEG_RGBA8888 || format == XJPEG_BGRA8888 ||
         format == XJPEG_YUYV || format == XJPEG_NV21 || format == XJPEG_NV12;
}

}  // namespace xjpeg::capi
