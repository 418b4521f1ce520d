// The record of one rectangle.
#pragma once

#include "decoder/frontend/dec_record.h"
#include "pixel/geometry.h"

namespace xjpeg {

// A child for `rect` that shares the parent's map, if it has one, and its cancellation; or null.
DecInfoPtr make_region_record(DecInfo& parent, Rect rect, int32_t sample_size);

}  // namespace xjpeg
