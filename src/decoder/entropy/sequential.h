// The MCU decoders of sequential scans; all are McuDecodeFn. They store only what the data codes,
// so the blocks must be zero. While a region map is being built they add their snapshots to it.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// The reduced inverse transforms gain little from the coefficients past these zig-zag positions.
inline constexpr int kHalfScaleHead = 18;
inline constexpr int kQuarterScaleHead = 4;

// All coefficients; those that matter at 1/2; at 1/4; the DC term alone, failing on an unsound one.
XJPEG_API int DORVJ_DecodeMcu(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_2to1(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_4to1(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_8to1(JpegInfo* ji, Block** blocks);

// DORVJ_DecodeMcu_8to1 without its test of the DC terms.
int decode_dc_terms(JpegInfo* ji, Block** blocks);

// The same as the first four, after entering the scan from the region map where it has a column;
// the last takes any DC term.
XJPEG_API int DORVJ_DecodeMcuRegion(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_2to1Region(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_4to1Region(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_8to1Region(JpegInfo* ji, Block** blocks);

// Passes over an MCU, keeping only the DC predictors right. `blocks` is not read.
XJPEG_API int DORVJ_SkipMcu(JpegInfo* ji, Block** blocks);

// Passes over an MCU for the region map. With `defer_valid` it leaves the map to the caller.
XJPEG_API int DORVJ_DecodeMcuScan(JpegInfo* ji, Block** blocks, uint32_t defer_valid);

}  // namespace xjpeg
