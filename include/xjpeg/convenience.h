/* One-call decoding and encoding, for callers that want no records.
 *
 * A frame is XJPEG_I420, _RGBA8888, _BGRA8888, _YUYV, _NV21 or _NV12; pixel_format.h gives its
 * size. Any other format is refused. Results are 1 for success and 0 for failure unless stated. */
#ifndef XJPEG_CONVENIENCE_H_
#define XJPEG_CONVENIENCE_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"
#include "xjpeg/pixel_format.h"
#include "xjpeg/threadpool.h"

/* ---- Decoding. `input` is a JPEG of `size` bytes, or its path when `size` is 0. ---- */

/* Fits the picture, centred, into the caller's frame of width x height pixels. */
XJPEG_API int decodeJPEG(const void* input, int size, uint8_t* out, int width, int height,
                         PixelFormat format);

/* Proves by a decode at 1/8 that the input is a picture of at least 8 x 8 pixels, and returns its
 * parsed record, ready for DORVJ_CreatExifInfo; NULL otherwise. The decode is of a rectangle, which
 * a progressive picture does not give at 1/8, so it gives NULL too. Input bytes must outlive it. */
XJPEG_API DecInfo* getExif(const void* input, int size);

/* Releases a record of getExif. Returns 0 for NULL. */
XJPEG_API int destroyExif(DecInfo* info);

/* ---- Encoding, baseline and without Exif, on several threads where that pays ----
 *
 * On entry *out is a block of malloc() of *out_size bytes, or NULL and 0; on success they describe
 * the JPEG. The caller frees whatever block *out then holds, also after a failure. */

XJPEG_API int encodeJPEGToFile(const uint8_t* frame, int width, int height, PixelFormat format,
                               const char* path, int quality);
XJPEG_API int encodeJPEGToBuffer(const uint8_t* frame, int width, int height, PixelFormat format,
                                 uint8_t** out, uint32_t* out_size, int quality);

/* Second names for the same two. */
XJPEG_API int encodeJPEGToFileOpt(const uint8_t* frame, int width, int height, PixelFormat format,
                                  const char* path, int quality);
XJPEG_API int encodeJPEGToBufferOpt(const uint8_t* frame, int width, int height, PixelFormat format,
                                    uint8_t** out, uint32_t* out_size, int quality);

/* Resize first. XJPEG_I420 and XJPEG_NV21 only, even when the sizes are equal. */
XJPEG_API int encodeScaledJPEGToFile(const uint8_t* frame, int src_width, int src_height,
                                     int dst_width, int dst_height, PixelFormat format,
                                     const char* path, int quality);
XJPEG_API int encodeScaledJPEGToBuffer(const uint8_t* frame, int src_width, int src_height,
                                       int dst_width, int dst_height, PixelFormat format,
                                       uint8_t** out, uint32_t* out_size, int quality);

/* ---- Encoding in the background ---- */

/* A pool of `threads` workers, at least 1, to be ended with waitTask; NULL when it cannot start. */
XJPEG_API ThreadPool* initTask(int threads);

/* Queue an encode and return XJPEG_POOL_QUEUED, XJPEG_POOL_FULL or XJPEG_POOL_ERROR. The path is
 * copied; the frame, `out` and `out_size` must stay valid and untouched until waitTask returns.
 * Only the output tells how the encode went. A task with a quality below 1 is dropped. */
XJPEG_API int encodeJPEGToFileAsync(const uint8_t* frame, int width, int height, PixelFormat format,
                                    const char* path, int quality, ThreadPool* pool);
XJPEG_API int encodeJPEGToBufferAsync(const uint8_t* frame, int width, int height,
                                      PixelFormat format, uint8_t** out, uint32_t* out_size,
                                      int quality, ThreadPool* pool);

/* Waits for every queued encode and frees the pool. */
XJPEG_API void waitTask(ThreadPool* pool);

/* One queued encode. The record and its path are blocks of malloc(). */
typedef struct EncodeTask {
  const uint8_t* data;
  uint8_t** outBuf; /* in a file task, any pointer but NULL */
  char* path;       /* NULL in a buffer task */
  uint32_t* outSize;
  PixelFormat format;
  int32_t width;
  int32_t height;
  int32_t quality;
} EncodeTask;

/* What the workers run: encodes, then frees the path and the task. NULL is ignored. */
XJPEG_API void encodeAsync(EncodeTask* task);

#endif
