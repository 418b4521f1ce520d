// The way of one frame from an open input to the caller's buffer.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Sets a pass up, decodes it and frees it. kOk or kError; DORVJ_DecodeFrame says 1 or 0.
XJPEG_API DecodeStatus DORVJ_DecodeImage(DecInfo* info, SourceReader* reader, DecodeParam* param);
XJPEG_API int32_t DORVJ_DecodeFrame(DecInfo* info, SourceReader* reader, uint8_t* out,
                                    int32_t width, int32_t height);

// Row loops over a sequential frame, up to row `end_row` of the scaled picture: at full size, and
// for a rectangle or at a reduced scale. They return the controller's last result.
XJPEG_API DecodeStatus DORVJ_Decode_Dualcore_1to1(DecInfo* info, DecodeParam* param, JpegInfo* ji,
                                                  int32_t end_row);
XJPEG_API DecodeStatus DORVJ_Decode_Dualcore_Nto1(DecInfo* info, DecodeParam* param, JpegInfo* ji,
                                                  int32_t end_row, int32_t scale_code);

}  // namespace xjpeg
