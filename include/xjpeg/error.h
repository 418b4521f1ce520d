/* The error code of the decode API. */
#ifndef XJPEG_ERROR_H_
#define XJPEG_ERROR_H_

#include <stdint.h>

#include "xjpeg/api.h"

typedef int32_t DecodeError;
enum {
  XJPEG_ERROR_NONE = 0,
  XJPEG_ERROR_NULL_ARGUMENT = 1, /* a record, its input, a buffer or a size is missing */
  /* The decode cannot be set up or fails. Memory that runs out while a decode is set up is
   * reported with this code too. */
  XJPEG_ERROR_DECODE_FAILED = 2,
  /* No memory for a record, the input's window or a row of coefficients. A progressive picture
   * decoded whole at 1/8 from its first scan also reports this code when it is cancelled. */
  XJPEG_ERROR_OUT_OF_MEMORY = 4,
  XJPEG_ERROR_NOT_JPEG = 5,
  XJPEG_ERROR_UNSUPPORTED_INPUT = 11,
  XJPEG_ERROR_EMPTY_INPUT = 12,
  XJPEG_ERROR_CANNOT_OPEN = 13
};

/* Why the last call of the decode API failed. There is one word for the whole process, so
 * concurrent requests overwrite each other's code. The library accesses it atomically, and no
 * result depends on it. */
XJPEG_API DecodeError gTOVEKDORV_Error;

#endif
