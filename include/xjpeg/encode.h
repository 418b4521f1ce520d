/* Encoding a raw picture into a JPEG file, a heap buffer or a caller's stream.
 *
 * Every encode returns 1 on success and 0 on failure. All forms give the same bytes for the same
 * picture and quality. Calls on different records may run at the same time.
 *
 * Input formats and the sampling that they are written with:
 *   4:2:0  XJPEG_RGB565, _RGB888, _RGBA8888, _BGRA8888, _I420, _NV21, _NV12
 *   4:2:2  XJPEG_I422, _YUYV      4:4:0  XJPEG_I440      4:4:4  XJPEG_I444      grey  XJPEG_GRAY8
 * Any other format is refused, as is a width or height outside 1..XJPEG_ENCODE_MAX_SIDE. A refused
 * encode creates no file and writes nothing.
 *
 * Output buffers are blocks of malloc(). The encoder grows them as needed, which may move them, and
 * the caller frees whatever block it finds in its variable afterwards, also after a failure. */
#ifndef XJPEG_ENCODE_H_
#define XJPEG_ENCODE_H_

#include <stdint.h>
#include <stdio.h>

#include "xjpeg/api.h"
#include "xjpeg/encode_error.h"
#include "xjpeg/pixel_format.h"

enum { XJPEG_ENCODE_MAX_SIDE = 49999 };

/* The picture to encode. Clear the record, then set width, height, format and pixels. */
typedef struct RawInfo {
  int32_t width;
  int32_t height;  /* in band mode, the rows of this band */
  uint8_t* pixels; /* all planes, laid out as pixel_format.h describes; or NULL, see plane0 */

  /* Band mode, read by zem_enc_jpeg_to_buffer(_ex) only: the record describes some rows of a taller
   * picture, and the outputs of all bands, joined in order, are one baseline JPEG. Every band but
   * the last is a whole number of MCU rows high (16 rows suit every format). For RGB and grey input
   * `pixels` points at the band's first row, for YUV input at the whole frame. */
  int32_t bandMode;
  int32_t continuation; /* non-zero for every band but the first */
  int32_t moreBands;    /* non-zero for every band but the last */
  int32_t fullHeight;
  int32_t bandStartRow;

  PixelFormat format;     /* only the low byte counts */
  int32_t samplingFormat; /* not read */
  struct ExifInfo* exif;  /* written into baseline output when not NULL; stays the caller's */

  /* Used when `pixels` is NULL: Y, U and V of I420, or the two planes of NV21 and NV12. */
  uint8_t* plane0;
  uint8_t* plane1;
  uint8_t* plane2;

  int32_t progressive; /* non-zero asks for a progressive JPEG, which carries no Exif block */
} RawInfo;

/* A record that owns a cleared pixel buffer, or NULL when a side is not positive
 * (XJPEG_CODEC_ERROR_SIZE), a side is above 50000, or memory runs out. An unknown format sets
 * XJPEG_CODEC_ERROR_FORMAT and gives an RGB565 record. */
XJPEG_API RawInfo* TOVEKDORV_CreateRawInfo(int32_t width, int32_t height, PixelFormat format);

/* Frees a record of TOVEKDORV_CreateRawInfo and its pixels. NULL is ignored. */
XJPEG_API void TOVEKDORV_DestroyRawInfo(RawInfo* raw);

/* ---- On the calling thread. The quality is clamped to 1..100. A NULL argument or a record without
 * pixels sets XJPEG_CODEC_ERROR_NULL. ---- */

/* A failed write leaves a partial file behind. */
XJPEG_API int TOVEKDORV_EncodeJpegToFile(const RawInfo* raw, const char* path, int32_t quality);

/* *buf must not be NULL; *size is its capacity on entry and the JPEG's length on success. When the
 * encode itself fails or is refused, the buffer is freed, *buf is NULL and *size is 0. */
XJPEG_API int TOVEKDORV_EncodeJpegToBuffer(const RawInfo* raw, uint8_t** buf, int32_t* size,
                                           int32_t quality);

/* ---- In strips on several threads, when the picture is baseline and at least 512 rows high.
 * Quality 0 counts as 1, and every other value outside 1..100, negative ones too, as 100. A NULL
 * argument or a record without pixels sets XJPEG_CODEC_ERROR_NULL. ---- */

XJPEG_API int DBG_TOVEKDORV_PEncodeJpegToFile(const RawInfo* raw, const char* path,
                                              int32_t quality);

/* As TOVEKDORV_EncodeJpegToBuffer, but *buf may be NULL with *size 0, and a failure may also leave
 * *buf allocated. Clears raw->bandMode when it encodes on one thread. */
XJPEG_API int TOVEKDORV_PEncodeJpegToBuffer(RawInfo* raw, uint8_t** buf, int32_t* size,
                                            int32_t quality);

/* ---- The front ends beneath those. They run on the calling thread, read the quality as the strip
 * forms do, and leave the error word alone. ---- */

typedef struct EncOption {
  int32_t quality;
  const uint32_t* extra; /* not read */
  uint32_t reserved;     /* not read */
} EncOption;

typedef int32_t EncSinkType;
enum { XJPEG_SINK_FILE = 0, XJPEG_SINK_MEMORY = 1, XJPEG_SINK_STREAM = 4 };

/* Where the output goes. A type that is neither file nor stream counts as memory. */
typedef struct SinkDesc {
  EncSinkType type;
  FILE* file;
  uint8_t* buffer; /* a block of malloc(), or NULL */
  uint32_t capacity;
} SinkDesc;

/* Receives the output piece by piece. The bytes are valid only during the call. */
typedef void (*EncWriteFn)(void* user, const uint8_t* bytes, uint32_t count);

/* Baseline, progressive, or one baseline band. *buf may be NULL; *size is its capacity on entry and
 * the length on success. On failure the buffer is freed, *buf is NULL and *size is 0, except that
 * the first form leaves the buffer alone when *size is negative or it cannot grow to 2048 bytes. */
XJPEG_API int zem_enc_jpeg_to_buffer(const RawInfo* raw, uint8_t** buf, int32_t* size,
                                     int32_t quality);
XJPEG_API int zem_enc_jpeg_to_buffer_ex(const RawInfo* raw, uint8_t** buf, uint32_t* size,
                                        const EncOption* opt);

/* Baseline or progressive. */
XJPEG_API int zem_enc_jpeg_to_file(const RawInfo* raw, const char* path, int32_t quality);
XJPEG_API int zem_enc_jpeg_to_file_ex(const RawInfo* raw, const char* path, const EncOption* opt);

/* Baseline only. The first form also refuses a NULL `user`. */
XJPEG_API int zem_enc_jpeg_to_stream(const RawInfo* raw, EncWriteFn write, int32_t quality,
                                     void* user);
XJPEG_API int zem_enc_jpeg_to_stream_ex(const RawInfo* raw, EncWriteFn write, const EncOption* opt,
                                        void* user);

/* Baseline only, into sink->buffer; on success sink->capacity is the JPEG's length. A refusal
 * leaves the sink as it was; a later failure frees the buffer and clears both fields. */
XJPEG_API int zem_enc_jpeg_to_buffer_full_buffer(const RawInfo* raw, SinkDesc* sink,
                                                 int32_t quality);
XJPEG_API int zem_enc_jpeg_to_buffer_ex_full_buffer(const RawInfo* raw, SinkDesc* sink,
                                                    const EncOption* opt);

/* Baseline only, into the open sink->file, which is closed whatever the result. */
XJPEG_API int zem_enc_jpeg_to_file_full_buffer(const RawInfo* raw, SinkDesc* sink, int32_t quality);
XJPEG_API int zem_enc_jpeg_to_file_ex_full_buffer(const RawInfo* raw, SinkDesc* sink,
                                                  const EncOption* opt);

#endif
