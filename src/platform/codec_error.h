// Reporting into debug_DorvCodecError, which the encoder and the alpha blend share.
#pragma once

#include <cstdint>

#include "xjpeg/encode_error.h"

// Exported for callers that link against it; it has no effect and leaves the error word alone.
XJPEG_API void zem_SetError(uint32_t code);

namespace xjpeg {

// Stores one of the XJPEG_CODEC_ERROR_ codes.
void set_codec_error(int32_t code);

}  // namespace xjpeg
