/* The error word of the encoder and of the alpha blend. */
#ifndef XJPEG_ENCODE_ERROR_H_
#define XJPEG_ENCODE_ERROR_H_

#include <stdint.h>

#include "xjpeg/api.h"

enum {
  XJPEG_CODEC_ERROR_FORMAT = 7,     /* unknown pixel format */
  XJPEG_CODEC_ERROR_BLEND_MODE = 9, /* unknown blend mode */
  XJPEG_CODEC_ERROR_SIZE = 12,      /* an empty picture, or a rectangle outside its picture */
  XJPEG_CODEC_ERROR_NULL = 15       /* a NULL argument, or no memory for a record */
};

/* The latest XJPEG_CODEC_ERROR_ code of any thread. The library never clears it, and only the
 * failures that are documented to do so set it. */
XJPEG_API int32_t debug_DorvCodecError;

#endif
