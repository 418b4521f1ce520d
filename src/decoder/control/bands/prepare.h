// Sets a band decode up: its state, its scans and its segments.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Leaves a new pass over `reader`, which must outlive it, in DecInfo::iter_state, in place of any
// earlier band decode. kOk or kError; DORVJ_JPEGDecIterInit says 1 or 0.
XJPEG_API DecodeStatus DORVJ_DecodeImageIterInit(DecInfo* info, SourceReader* reader,
                                                 DecodeParam* param);
XJPEG_API int32_t DORVJ_JPEGDecIterInit(DecInfo* info, SourceReader* reader, uint8_t* out,
                                        int32_t width, int32_t height);

// Keeps, without a pause, all the scans that a record's DecInfo::iter_state still lacks. Returns
// kOk, or 0 when the state has been released.
XJPEG_API DecodeStatus DORVJ_JPEGDecIterInitProg(JpegInfo* ji);

}  // namespace xjpeg
