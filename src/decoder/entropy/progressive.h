// The MCU decoders of progressive scans (T.81 G.2); all are McuDecodeFn. Each adds its scan's bits
// to blocks that the scans share, and the AC decoders keep iMcuState::nonzero in step with theirs.
//
// The ...Scan forms first add a snapshot to the region map, the ...Region forms first enter the
// scan from it.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// First scans.
XJPEG_API int DORVJ_ProgDecodeMcu_DC(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcu_DCScan(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcu_DCRegion(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcu_AC(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcu_ACScan(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcu_ACRegion(JpegInfo* ji, Block** blocks);

// Refinement scans.
XJPEG_API int DORVJ_ProgDecodeMcuRefine_DC(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine_DCScan(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine_DCRegion(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine_AC(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine_ACScan(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine_ACRegion(JpegInfo* ji, Block** blocks);

// A first scan and a refinement scan of either band.
XJPEG_API int DORVJ_ProgDecodeMcu(JpegInfo* ji, Block** blocks);
XJPEG_API int DORVJ_ProgDecodeMcuRefine(JpegInfo* ji, Block** blocks);

}  // namespace xjpeg
