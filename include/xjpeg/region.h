/* The region decoder: one pass over the file, then any number of rectangles, each at the cost of
 * its own area. */
#ifndef XJPEG_REGION_H_
#define XJPEG_REGION_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

/* Builds the region map of a record that has the region-map option. The record keeps it until
 * TOVEKDORV_DestroyJpegInfo, which must precede TOVEKDORV_DestroyDecInfo. There is one attempt per
 * record. Returns 1 when this call built the map, else 0. */
XJPEG_API int32_t TOVEKDORV_ScanHuffmanInfo(DecInfo* info);

/* Decodes the rectangle (x, y, w, h) of the picture at the size out_width x out_height, usually the
 * picture's size divided by `sample_size` (1 to 64), into a buffer of w x h pixels. What lies
 * beyond the picture is not written, and a rectangle wholly outside it is refused. Several threads
 * may call this at once on a record over a path or memory. A cancel of the record ends the tile
 * under way, or else the next one, and no more. A record whose map has not been built is refused
 * and left as it was. Returns 1 or 0. */
XJPEG_API int32_t TOVEKDORV_DecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width,
                                         int32_t out_height, int32_t x, int32_t y, int32_t w,
                                         int32_t h, int32_t sample_size);

/* The same for a child from TOVEKDORV_CreateRegionDecoderInstance, which holds the rectangle. The
 * child lets go of its parent's map, so it serves once; it fails once the parent has let go of the
 * map itself, with TOVEKDORV_DestroyJpegInfo or TOVEKDORV_AbortJPEGIter. */
XJPEG_API int32_t TOVEKDORV_DecodeRegionBase(DecInfo* child, uint8_t* out, int32_t out_width,
                                             int32_t out_height);

/* The same bytes as TOVEKDORV_DecodeRegion, from two threads, and the same refusal of a record
 * without a map: TOVEKDORV_PDecodeRegion gives each one half (TOVEKDORV_PDecodeRegionBase does so
 * for a child), TOVEKDORV_P2DecodeRegion lets both take bands from a list. XJPEG_GRAY8 and
 * XJPEG_YUYV, which cannot be cut into bands, and low rectangles are decoded on the calling thread
 * alone. */
XJPEG_API int32_t TOVEKDORV_PDecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width,
                                          int32_t out_height, int32_t x, int32_t y, int32_t w,
                                          int32_t h, int32_t sample_size);
XJPEG_API int32_t TOVEKDORV_PDecodeRegionBase(DecInfo* child, uint8_t* out, int32_t out_width,
                                              int32_t out_height, int32_t x, int32_t y, int32_t w,
                                              int32_t h, int32_t sample_size);
XJPEG_API int32_t TOVEKDORV_P2DecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width,
                                           int32_t out_height, int32_t x, int32_t y, int32_t w,
                                           int32_t h, int32_t sample_size);

#endif
