// The iMCU-row decoders of a region child of a sequential frame. They enter each MCU row at the map
// column left of the rectangle and leave it at the rectangle's right edge.
#pragma once

#include "decoder/control/rows/mcu_walk.h"
#include "xjpeg/api.h"

namespace xjpeg {

// The dispatchers: full size, and every reduced scale. They move on to the next iMCU row.
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcu;
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcu_resize;

XJPEG_API IMcuRowDecoder DORVJ_RegionDecompressOnepass;
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcuResize2to1;  // also 3/8
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcuResize4to1;
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcuResize8to1;
XJPEG_API IMcuRowDecoder DORVJ_RegionDecodeSingleiMcuResizeMore16;

// The last four by scale code.
XJPEG_API IMcuRowDecoder* const pRegionDecodingResize[kSmallestScale + 1];

}  // namespace xjpeg
