// The iMCU-row decoders for a rectangle of a sequential frame without a region map. Every MCU above
// and beside the rectangle has to be passed over, but only those under it are decoded.
#pragma once

#include "decoder/control/rows/row_decoders.h"
#include "xjpeg/api.h"

namespace xjpeg {

// The dispatchers: full size, and every reduced scale. They move on to the next iMCU row.
XJPEG_API IMcuRowDecoder DORVJ_PartialDecodeSingleiMcu;
XJPEG_API IMcuRowDecoder DORVJ_PartialDecodeSingleiMcu_resize;

// With OutputGeometry::onepass; down to 1/8 without; 1/8 under its own name; below 1/8.
XJPEG_API GenericRowDecoder DORVJ_PartialDecompressOnepass;
XJPEG_API GenericRowDecoder DORVJ_PartialDecodeSingleiMcuResizeNto1;
XJPEG_API GenericRowDecoder DORVJ_PartialDecodeSingleiMcuResize8to1;
XJPEG_API GenericRowDecoder DORVJ_PartialDecodeSingleiMcuResizeMore16;

}  // namespace xjpeg
