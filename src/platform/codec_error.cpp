// The error word of the encoder and of the alpha blend.
#include "platform/codec_error.h"

#include "platform/shared_word.h"

int32_t debug_DorvCodecError = 0;

void zem_SetError(uint32_t /*code*/) {}

namespace xjpeg {

void set_codec_error(int32_t code) { store_shared(debug_DorvCodecError, code); }

}  // namespace xjpeg
