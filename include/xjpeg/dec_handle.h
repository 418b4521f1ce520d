/* Decode requests by small integer handle. The order of calls is: open, set, decode with the
 * record, close. Handles may be opened and closed from any thread; each is used by one at a time.
 */
#ifndef XJPEG_DEC_HANDLE_H_
#define XJPEG_DEC_HANDLE_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

enum { XJPEG_MAX_DEC_HANDLES = 255 };

/* Opens a path (a size of 0 measures the file) or a buffer of `size` bytes; no other type is
 * accepted. Neither is copied: the path must stay valid until the handle is first bound, the
 * buffer until it is closed. Returns the lowest free handle from 1 to XJPEG_MAX_DEC_HANDLES, or 0
 * on failure. */
XJPEG_API int32_t TOVEKDORV_OpenDecHandle(const void* source, int32_t size, IoType type);

/* Binds the handle's record to its source and an output format, resets the option word and parses
 * the header unless that has succeeded before. Returns the record, which the handle owns, even when
 * the header is bad; NULL for an unknown handle. */
XJPEG_API DecInfo* TOVEKDORV_SetDecInfoFromHandle(int32_t handle, PixelFormat format);

/* The handle's record with the format last set, after another try at a header not yet parsed.
 * Before the first binding the record has no input. NULL for an unknown handle. */
XJPEG_API DecInfo* TOVEKDORV_GetDecInfoFromHandle(int32_t handle);

/* Frees the handle, its record and any decoder state that it keeps. Returns 1, or 0 for an unknown
 * handle. */
XJPEG_API uint32_t TOVEKDORV_CloseDecHandle(int32_t handle);

#endif
