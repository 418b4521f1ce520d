/* Decoding a whole picture or one rectangle of it.
 *
 * The caller owns every pixel buffer; pixel_format.h gives its size. The RGB formats follow the
 * rotation of the option word, and a size is always that of the buffer, so after the turn. The
 * other formats are never rotated. XJPEG_RGB888 and XJPEG_RGB565A8 are not output formats. */
#ifndef XJPEG_DECODE_H_
#define XJPEG_DECODE_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

/* Decodes into a buffer of width x height pixels, fitted as the option word says; borders that the
 * fit leaves are not written. Afterwards out_width and out_height hold the size of the fitted
 * picture before its rotation.
 *
 * With `partial` set, width x height is the size that the whole picture would have, and the buffer
 * holds rect_w x rect_h pixels: the crop of that picture at (rect_x, rect_y). What lies beyond the
 * picture is not written, and a rectangle wholly outside it is refused, as is a rectangle of a
 * progressive picture at 1/8 and below, where its first scan holds only the DC terms.
 *
 * At 1/8 and below, a large sequential file without restart markers is read on four threads. The
 * record's progress check may then be called on any of them, but never on two at once.
 *
 * Returns 1 or 0. The call clears gTOVEKDORV_Error, and a request that cannot be set up or that
 * runs out of memory leaves its reason there. A missing record, input, buffer or side of the size
 * sets no code; nor do data that fail later, invalid progression parameters and a cancel, but in
 * the case that error.h names. */
XJPEG_API int32_t TOVEKDORV_DecodeJPEG(DecInfo* info, uint8_t* out, int32_t width, int32_t height);

/* The same bytes as TOVEKDORV_DecodeJPEG, on several threads where that pays. `sample_size` is the
 * least reduction that the caller expects, 1 when in doubt. The progress check is told the rows of
 * all threads together, on any of them but never on two at once.
 *
 * The calling thread decodes alone from a FILE or a stream, a frame in several scans, a thumbnail,
 * a picture that is rotated, letterboxed or cropped, and when resume points are wanted. It also
 * stands in for threads that cannot be started. Returns 1, or 0 if any row is missing. */
XJPEG_API int32_t TOVEKDORV_PDecodeJPEG(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                                        int32_t sample_size);

/* The two band decoders that TOVEKDORV_PDecodeJPEG falls back on: about four bands for a file with
 * restart markers, two for any other. They refuse XJPEG_GRAY8, which cannot be cut into bands, but
 * the first decodes a picture of fewer than 4 rows whole in any format. Return 1 or 0. */
XJPEG_API int32_t TOVEKDORV_PDecodeJPEG_RST(DecInfo* info, uint8_t* out, int32_t width,
                                            int32_t height, int32_t sample_size);
XJPEG_API int32_t TOVEKDORV_PDecodeJPEG_No_RST(DecInfo* info, uint8_t* out, int32_t width,
                                               int32_t height, int32_t sample_size);

/* First step of a two-step decode: reads the header and stores the picture's size at 1/sample_size,
 * rounded to the nearest pixel, in out_width and out_height. The record keeps the decoder state
 * until the second step or TOVEKDORV_DestroyJpegInfo. Returns 1 or 0. */
XJPEG_API int32_t TOVEKDORV_SkiaInitializeJPEG(DecInfo* info, int32_t sample_size);

/* Second step: decodes into a buffer of the size that the first step announced, honouring the
 * record's decode mode for pictures of at least 1024 x 1024, and releases the state. Returns 1,
 * also for a damaged sequential picture of which at least half was decoded; 6 when cancelled; else
 * 0. */
XJPEG_API int32_t TOVEKDORV_SkiaDecodeJPEG(DecInfo* info, uint8_t* out, int32_t sample_size);

/* The size of the chunks into which the last 1/8 decode split its input: 16 KiB units, less 2. */
XJPEG_API uint32_t xjpeg_get_multiscan_interval(DecInfo* info);
XJPEG_API void xjpeg_set_multiscan_interval(DecInfo* info, uint32_t interval);

#endif
