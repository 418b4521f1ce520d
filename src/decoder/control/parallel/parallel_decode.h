// How TOVEKDORV_PDecodeJPEG reads the scale of a request.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

namespace xjpeg {

// Both give 0 when a side is not positive.

// 1, 2, 4 or 8: the largest that is not above the smaller of the two rounded ratios.
XJPEG_API int32_t getSampleSize(int32_t src_width, int32_t src_height, int32_t dst_width,
                                int32_t dst_height);

// 1 when the target is the source divided by a power of two up to 32, rounded down or to nearest.
XJPEG_API int32_t checkOneToOne(int32_t src_width, int32_t src_height, int32_t dst_width,
                                int32_t dst_height);

}  // namespace xjpeg
