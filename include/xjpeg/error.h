/* The error code of the decode API. */
#ifndef XJPEG_ERROR_H_
#define XJPEG_ERROR_H_

#include <stdint.h>

#include "xjpeg/api.h"

typedef int32_t DecodeError;
enum {
  XJPEG_ERROR_NONE = 0,
  /* The header queries and TOVEKDORV_DestroyDecInfo were given no record, or one without input. */
  XJPEG_ERROR_NULL_ARGUMENT = 1,
  /* The decode cannot be set up: its header, size or format is refused, or a scan cannot be
   * begun. A decode from a region map, as of a tile, sets no code when it cannot be set up. */
  XJPEG_ERROR_DECODE_FAILED = 2,
  /* Memory ran out. The record makers, the header queries, TOVEKDORV_DecodeJPEG,
   * TOVEKDORV_ScanHuffmanInfo and TOVEKDORV_PrepareJPEGIter report it whenever a refused allocation
   * made them fail; the other entry points leave what the calls that they make left. A progressive
   * picture decoded whole at 1/8 from its first scan also reports this code when it is cancelled.
   */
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
