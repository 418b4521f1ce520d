// Reads the marker segments in front of each scan into the decoder state (T.81 B.2).
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Reads up to the end of the next SOS header, which becomes the header of JpegInfo::scan. Returns
// the code of the last marker read, and in *status kOk if that is an accepted SOS. kError means
// that its segment is invalid, that the input has ended, or that an EOI has followed a scan.
XJPEG_API uint32_t DORVJ_ParseNextMarker(JpegInfo* ji, DecodeStatus* status);

// Reads from SOI to the first scan and settles the colour space. On kError it has logged the cause
// and emptied `ji`.
XJPEG_API DecodeStatus DORVJ_ParseHeader(JpegInfo* ji, uint32_t unused);

}  // namespace xjpeg
