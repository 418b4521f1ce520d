// Our decoder and libjpeg-turbo's behind calls of one line, for the decoding cases.
#pragma once

#include "bench.h"
#include "decoder/frontend/dec_record.h"
#include "pixel/format.h"
#include "xjpeg/xjpeg.h"

namespace xjpeg::bench {

// A record over bytes in memory.
DecInfoPtr open_record(const Bytes& jpeg, PixelFormat format = XJPEG_RGBA8888,
                       DecOption option = 0);

// The size that both decoders give at 1/denominator.
Size reduced(const Photo& photo, int denominator);

// The kinds of file that the cases run on.
Bytes as_given(const Photo& photo);
Bytes with_restarts(const Photo& photo);  // one in each MCU row
Bytes as_progressive(const Photo& photo);

// TurboJPEG with the accurate inverse DCT and fast upsampling, which gives our bytes. It decodes to
// RGBA at the largest scale that fits into `size`; `out` has room for the picture at that scale.
bool turbo_rgba(const Bytes& jpeg, Size size, Bytes& out);
bool turbo_yuv_planes(const Bytes& jpeg, Bytes& out);

// Through the libjpeg interface, with the same settings.
bool turbo_rgb565(const Bytes& jpeg, Bytes& out);
bool turbo_crop_and_skip(const Bytes& jpeg, Rect rect, Bytes& out);

}  // namespace xjpeg::bench
