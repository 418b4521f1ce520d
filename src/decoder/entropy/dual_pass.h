// The MCU decoders of the two-pass decode of a sequential scan without restart markers.
//
// A pre-pass begins at any byte of the data and at first splits the bits wrongly, but Huffman codes
// soon fall into step. Once the decoder stands at the very bit after one of the recorded MCUs, it
// would read from there on just what the pre-pass read, and takes that from the records instead.
//
// It does so only within a run of MCUs (iMcuState::skip_end) and brings its reader up to date at
// the end of each, so that nothing else needs to know of the records.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Passes over an MCU and appends its record. Returns 0 when the table is full, be it with this
// record, and when the input ends, which leaves no record.
XJPEG_API int DORVJ_DecodeMcuDualDecodeDC(JpegInfo* ji);

// DORVJ_DecodeMcu_8to1, without its test of the DC terms, and DORVJ_SkipMcuDual, served from
// DualState::records where they can be.
XJPEG_API int DORVJ_DecodeMcu_8to1_dual(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_DecodeMcu_skip_dual(JpegInfo* ji, Block** blocks);

// Passes over one MCU, and neither jumps to a restart marker nor adds to a region map.
XJPEG_API int DORVJ_SkipMcuDual(JpegInfo* ji, Block** blocks);

// DORVJ_DecodeMcu for the scan's band and point transform. It begins no end-of-band run, but leaves
// out the blocks that one still covers.
XJPEG_API int DORVJ_DecodeMcu_1to1_dual(JpegInfo* ji, Block** blocks);

}  // namespace xjpeg
