// Reporting through the decode API's error word.
#pragma once

#include "platform/shared_word.h"
#include "xjpeg/error.h"

namespace xjpeg {

inline void set_decode_error(DecodeError error) { store_shared(gTOVEKDORV_Error, error); }
inline void clear_decode_error() { set_decode_error(XJPEG_ERROR_NONE); }

}  // namespace xjpeg
