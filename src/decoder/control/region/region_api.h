// The record of one rectangle.
#pragma once

#include "decoder/frontend/dec_record.h"
#include "pixel/geometry.h"

namespace xjpeg {

// A child for `rect` that shares the parent's map, if it has one, and its cancellation; or null.
DecInfoPtr make_region_record(DecInfo& parent, Rect rect, int32_t sample_size);

// Ends a tile's hold on the map. A cancel of the map's holder ends the tile under way, or the next
// one if none is, and is then spent: whether it came too late for this tile or not, the next tile
// is decoded.
void finish_tile(DecInfo& tile);

}  // namespace xjpeg
