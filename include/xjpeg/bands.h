/* Decoding a picture band by band, over many calls.
 *
 *   TOVEKDORV_PrepareJPEGIter   until it returns something other than XJPEG_ITER_AGAIN
 *   one of the band functions   likewise
 *   TOVEKDORV_AbortJPEGIter     at any time, and always before the record is destroyed
 *
 * The record holds the state between calls. The rows are byte for byte those of
 * TOVEKDORV_DecodeJPEG. Every band function takes the prepared width and height again, and refuses
 * a width, or in a full-height buffer a height, that is too small for them. Where the fit leaves
 * borders, a band has those at the sides but its rows are counted from the top of the picture. */
#ifndef XJPEG_BANDS_H_
#define XJPEG_BANDS_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

typedef int32_t IterStatus;
enum {
  XJPEG_ITER_FAILED = 0,                 /* the state is released */
  XJPEG_ITER_DONE = 1,                   /* prepared, or the last band is written */
  XJPEG_ITER_NO_STATE = 3,               /* only from TOVEKDORV_AbortJPEGIter */
  XJPEG_ITER_AGAIN = 4,                  /* there is more to do */
  XJPEG_ITER_CANCELLED = XJPEG_CANCELLED /* the state is released */
};

/* The bits of a band function's `mode`. */
enum {
  XJPEG_ITER_FULL_HEIGHT = 0,
  /* The buffer holds one band. A rotated picture cannot be decoded in this way. */
  XJPEG_ITER_BANDS = 1,
  /* For a sequential frame: after the last band the record keeps a region map, and serves
   * TOVEKDORV_DecodeRegion until TOVEKDORV_AbortJPEGIter. */
  XJPEG_ITER_BUILD_MAP = 2
};

/* Prepares the picture, never its thumbnail, for width x height pixels. A progressive frame takes
 * several calls. The record's resume points, if it holds any, become segments; one that was not
 * saved from this input fails the call, and so does a sampling factor above 3. */
XJPEG_API IterStatus TOVEKDORV_PrepareJPEGIter(DecInfo* info, int32_t width, int32_t height);

/* The first step of that alone, which honours the thumbnail option and makes no segments. The first
 * band does the rest. `out` may be NULL. Returns 1 or 0. */
XJPEG_API int32_t TOVEKDORV_InitJPEGIter(DecInfo* info, uint8_t* out, int32_t width,
                                         int32_t height);

/* Decodes the next `rows` rows, an even number, or what is left: to their place in a buffer for the
 * whole picture, or with XJPEG_ITER_BANDS to the top of each plane. The planes then lie as in a
 * picture of width x height pixels, where `height` may be as small as the band. */
XJPEG_API IterStatus TOVEKDORV_DecodeJPEGIter(DecInfo* info, uint8_t* out, int32_t width,
                                              int32_t height, int32_t mode, int32_t rows);

/* Decodes the next `rows` rows between margins of m rows, into a buffer for width x (rows + 2m)
 * pixels. Where two rows share their chroma (I420, I440, NV21, NV12) m is 2 and `rows` must be
 * even; otherwise m is 1. The margins hold the neighbouring rows, and beyond the picture copies of
 * its first or last row. What the last band leaves over is 0, or 128 in a chroma plane. `mode` must
 * have XJPEG_ITER_BANDS. */
XJPEG_API IterStatus TOVEKDORV_DecodeJPEGIter4KVR(DecInfo* info, uint8_t* out, int32_t width,
                                                  int32_t height, int32_t mode, int32_t rows);

/* The same for one segment. Segment 1 starts at the top and segment k + 1 at resume point k, whose
 * row each of its calls stores in DecInfo.mid_segment_row; without resume points all are segment 1.
 * Each goes on to the bottom of the picture unless the caller stops asking, and any that gets there
 * with XJPEG_ITER_BUILD_MAP completes the map. Where two rows share their chroma, a band that
 * starts at row y holds the picture's chroma rows from (y + 1) / 2 on, also when y is odd.
 *
 * Segments may be decoded in any order, and on a thread each, which then also calls the progress
 * callback. A failure releases only its own segment. All but the first need a path or memory as
 * input. */
XJPEG_API IterStatus TOVEKDORV_DecodeJPEGMidpIter4KVR(DecInfo* info, uint8_t* out, int32_t width,
                                                      int32_t height, int32_t mode, int32_t segment,
                                                      int32_t rows);

/* The row at which the next band (of segment 1) starts, not counting its margin; 0 without a
 * state. */
XJPEG_API uint32_t TOVEKDORV_GetCurOutputRow(DecInfo* info);

/* The row of resume point `index` (1 to 4; 0 counts as 1) in the picture at 1/divisor of its size,
 * or 0 when no segment is prepared for it. Asking makes segment 1 build the region map. */
XJPEG_API int32_t TOVEKDORV_GetJPEGMidPoint(DecInfo* info, int32_t divisor, int32_t index);

/* Releases all segments, the kept decoder state and the region map; no other call on the record may
 * be running. The result tells of segment 1, or without it of the kept state: XJPEG_ITER_DONE
 * when it had ended with a map, XJPEG_ITER_NO_STATE when there was neither, and else
 * XJPEG_ITER_AGAIN. */
XJPEG_API IterStatus TOVEKDORV_AbortJPEGIter(DecInfo* info);

#endif
