// One iMCU row of a progressive frame: every kept scan adds its bits to the row's coefficients,
// then an inverse DCT pass turns them into samples.
#pragma once

#include "decoder/control/rows/mcu_walk.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Decodes a strip and moves on; kRowDone, kEnd after the last, or kBadData.
XJPEG_API IMcuRowDecoder DORVJ_ProgDecodeSingleiMcu;

// The same for one iMCU row of the map-building pass, which makes no samples.
XJPEG_API IMcuRowDecoder DORVJ_ProgDecodeSingleiMcuScan;

// The inverse DCT passes, which move on to the next iMCU row: for a whole picture, a rectangle, a
// region child, and a region child below 1/8.
XJPEG_API IMcuRowDecoder DORVJ_ProgIDct;
XJPEG_API IMcuRowDecoder DORVJ_ProgIDctPartial;
XJPEG_API IMcuRowDecoder DORVJ_RegionProgIDct;
XJPEG_API IMcuRowDecoder DORVJ_RegionProgIDctMore16;

}  // namespace xjpeg
