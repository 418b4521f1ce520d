// Makes the scan whose header has just been read ready for decoding.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Whether the band and the bit positions of a progressive scan are allowed (T.81 G.1.1.1). The
// progressive MCU decoders rely on it.
bool is_valid_progression(const ScanHeader& header);

// Lays out the MCUs of JpegInfo::scan, gives its components their quantisers, derives its Huffman
// tables and starts the entropy decoder at the reader's position.
XJPEG_API DecodeStatus DORVJ_SetupScan(JpegInfo* ji);

// DORVJ_SetupScan, the multiplier tables, and the buffers of the walk over MCUs if they are still
// missing. A region child has its scans from the owner and needs only the last two.
XJPEG_API DecodeStatus DORVJ_InitDecBeforeScan(JpegInfo* ji);

// Their twins for a pass that will be started from a MidPoint: the input is not touched.
XJPEG_API DecodeStatus DORVJ_SetupScanForMidPoint(JpegInfo* ji);
XJPEG_API DecodeStatus DORVJ_InitDecBeforeScanForMidPoint(JpegInfo* ji);

}  // namespace xjpeg
