// A rectangle as a list of bands, from which several threads help themselves.
#pragma once

#include <cstdint>

#include "pixel/geometry.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

struct RDJob {
  xjpeg::Rect rect;  // in output pixels
  uint8_t* out;      // see band_address
  uint8_t taken;
};

namespace xjpeg {

// Whether the threaded region decoders take the format.
bool is_region_band_format(PixelFormat format);

// Replaces the record's list by the bands of a rectangle whose buffer is `out`, and makes that
// rectangle the record's band frame. Bands end on multiples of a height that depends on the
// record's sample size. Returns 1, or 0 for a single band, a refused format or lack of memory.
XJPEG_API int32_t DORVJ_MakeRDJobList(DecInfo* info, uint8_t* out, int32_t x, int32_t y,
                                      int32_t width, int32_t height);

// The next job that no thread has taken, or null.
XJPEG_API RDJob* DORVJ_GetOneJob(DecInfo* info);

}  // namespace xjpeg
