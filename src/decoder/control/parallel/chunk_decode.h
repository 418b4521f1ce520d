// Spreads the Huffman decoding of a pass that needs only DC terms over several threads, although
// its scan has no restart markers. Scanners go through chunks of the data side by side, and the
// master, the pass that makes the picture, then hurries through the records of each in turn.
//
// The result is always that of the plain row loop, which also serves whatever cannot be split: a
// small input, one that cannot be opened again, restart markers, or a lack of memory.
#pragma once

#include <cstdint>

#include "decoder/control/parallel/chunk_scanner.h"
#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// From this size on, an input has chunks enough for every scanner.
inline constexpr uint32_t kLargeInputBytes = 1536 * 1024;

// Whether the pass is at 1/8 to 1/32 and not itself one of several bands, or is the master of a
// pool decode; and its scan is of the kind that can be split.
bool gains_from_chunks(const JpegInfo& ji);

// Both decode up to row `rows` of the scaled picture and return the controller's last result, or
// kAgain at once for a progressive frame. With DecInfo::eighth_pass they write no pixels.

// Every thread scans and merges in turn, so the progress check runs on any of them, one at a time.
// Sets the record's multiscan interval.
XJPEG_API DecodeStatus DORVJ_Decode_Dualcore_8to1_NoWait(DecInfo* info, DecodeParam* param,
                                                         JpegInfo* master, int32_t rows);

// DecInfo::chunk_count threads, or two, scan one chunk each near the start of a large input. The
// calling thread takes what a scanner has by the time that it gets to the chunk.
XJPEG_API DecodeStatus DORVJ_Decode_Dualcore_8to1(DecInfo* info, DecodeParam* param,
                                                  JpegInfo* master, int32_t rows);

// Takes chunks from the task's merger until none is left. It scans each, waits until the master
// has come to it and leads the master through it. Returns 0.
XJPEG_API int32_t scan_n_merge_jpeg(ChunkTask* task);

}  // namespace xjpeg
