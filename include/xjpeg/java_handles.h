/* For an application's own native code: the objects behind the ints that the Java natives hand out.
 * Where pointers have 32 bits such an int is the object's address; elsewhere it is a token. */
#ifndef XJPEG_JAVA_HANDLES_H_
#define XJPEG_JAVA_HANDLES_H_

#include <stdint.h>

#include "xjpeg/api.h"

/* The first byte of a native buffer, or the ExifInfo behind Options.mExifHandle; NULL for any other
 * int. It stays the library's, and is valid until Java passes the int to recycleNativeBuffer. The
 * call gives no lease: Java must not recycle the buffer while native code holds the address. */
XJPEG_API void* xjpeg_java_handle_address(int32_t handle);

/* How many handles, native buffers and Exif records Java has yet to release. */
XJPEG_API int32_t xjpeg_java_handle_count(void);

#endif
