// Sets a pass up, from the header to the place of its first pixel.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// A new state that is ready to keep its first scan, or null.
XJPEG_API JpegInfo* DORVJ_Initialize(DecInfo* info, SourceReader* reader, DecodeParam* param);

// Settles the geometry, starts the pass and reports the sizes in the record and in `param`. Returns
// `ji`, or null when the request cannot be served; `ji` is then still the caller's to free.
XJPEG_API JpegInfo* DORVJ_PostInitialize(DecInfo* info, DecodeParam* param, JpegInfo* ji);

// Builds the output stage for the geometry and sets up the first scan. On kError `ji` is emptied.
XJPEG_API DecodeStatus DORVJ_StartDecompression(JpegInfo* ji);

// The greatest common divisor, never negative.
XJPEG_API int32_t DORVJ_GetGCD(int32_t a, int32_t b);

}  // namespace xjpeg
