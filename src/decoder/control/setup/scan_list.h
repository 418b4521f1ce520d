// Finds the scans that a pass needs, and keeps the place that each has reached.
//
// No coefficients are kept for the whole picture. A frame in several scans, progressive or not, is
// decoded one iMCU row at a time by taking up each scan where it left off.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Stores a copy of the current scan in *slot, or null when memory runs out.
XJPEG_API void DORVJ_SetupScanInfo(JpegInfo* ji, ScanInfo** slot);

// Makes `scan` the current one, and notes in it how far the current one has come.
XJPEG_API void DORVJ_LoadScanInfo(JpegInfo* ji, const ScanInfo* scan);
XJPEG_API void DORVJ_SaveScanInfo(JpegInfo* ji, ScanInfo* scan);

// The number of the first region map of scan `index`, and the number of maps of all scans.
XJPEG_API uint32_t DORVJ_GetSnapshotNumber(JpegInfo* ji, int32_t index);
XJPEG_API uint32_t DORVJ_GetCurrentSnapshotNumber(JpegInfo* ji);

enum class ScanWalk { kMore, kComplete, kFailed };

// Keeps the current scan and sets up the next, if the pass needs one. After kComplete the first
// scan is current again and decoding can begin.
ScanWalk keep_scan(JpegInfo& ji);

// Does so until the list is complete.
bool keep_all_scans(JpegInfo& ji);

// Copies as many of an owner's scans as the pass needs.
bool adopt_scans(JpegInfo& ji, const JpegInfo& owner);

}  // namespace xjpeg
