// The interpolation steps of zem_resize_bicubic. `t` is a fraction in units of 1/65536.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

// The cubic through four 8-bit samples, from p1 at t = 0 towards p2, clamped to 0..255.
XJPEG_API int32_t _cubic(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t t);

// The same for each channel of four pixels.
using InterpolateFn = void(const uint8_t* q0, const uint8_t* q1, const uint8_t* q2,
                           const uint8_t* q3, int32_t t, uint8_t* out);
XJPEG_API InterpolateFn _interpolate_rgb565;
XJPEG_API InterpolateFn _interpolate_rgb888;
