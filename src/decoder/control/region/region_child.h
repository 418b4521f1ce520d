// The short-lived pass that decodes one rectangle. It parses nothing: frame, scans, tables and maps
// are those of the map's owner, which it only reads, so any number of children can run at once.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// A child of the map that the record keeps, ready for its first row; null without a map or when the
// request cannot be served.
XJPEG_API JpegInfo* DORVJ_GetJpegRegionInfo(DecInfo* info, SourceReader* reader,
                                            DecodeParam* param);

// The same for a given owner, and its two steps. The second frees `ji` when it fails.
XJPEG_API JpegInfo* DORVJ_RegionInitialize(DecInfo* info, SourceReader* reader, DecodeParam* param,
                                           JpegInfo* owner);
XJPEG_API JpegInfo* DORVJ_RegionPreInitialize(DecInfo* info, SourceReader* reader, JpegInfo* owner);
XJPEG_API JpegInfo* DORVJ_RegionPostInitialize(DecInfo* info, DecodeParam* param, JpegInfo* ji,
                                               JpegInfo* owner);

// DORVJ_DeleteDecoderInfo for a child: what it shares stays with the owner.
XJPEG_API void DORVJ_RegionDeleteDecoderInfo(JpegInfo* ji);

}  // namespace xjpeg
