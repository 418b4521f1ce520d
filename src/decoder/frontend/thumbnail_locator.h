// Finds the thumbnail that a JFIF, JFXX, Exif or Photoshop segment embeds.
#pragma once

#include <cstdint>

#include "decoder/frontend/header_summary.h"
#include "decoder/state/status.h"
#include "platform/source_reader.h"
#include "xjpeg/api.h"
#include "xjpeg/exif.h"

struct FileHeader {
  FrameSummary frame;  // only its size is filled
  ThumbnailInfo thumbnail;
};

// Walks from the reader's position to the first SOS; `mode` is kWalkMode and the caller clears
// `out`. A later thumbnail replaces an earlier one, except that Photoshop's counts only when there
// is no other. The thumbnail means nothing after kError.
XJPEG_API xjpeg::DecodeStatus DORVJ_ParseFileHeader(SourceReader* reader, uint32_t mode,
                                                    FileHeader* out);
