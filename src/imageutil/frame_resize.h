// The bands that the I420 and NV21 resizers work in. A single pass is one band of all rows.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

// Some rows of the source. A band makes the result rows whose lower sample row it holds, so bands
// that share no source row write different bytes.
struct ResizeBandJob {
  // Where the band starts in the luma. The other seven follow from `row_start`, modulo 2^32; they
  // are kept for callers and not read here. "A" is a result's upper or left sample, "B" the other.
  int32_t row_start;
  int32_t phase_a;  // SamplePositions::position of the next result row to lack that sample row
  int32_t phase_b;
  int32_t row_acc;  // `row_start` on the same scale
  uint32_t cur_aa;  // the offset of that result row in a plane of the working size, by row class
  uint32_t cur_ab;  // and column class
  uint32_t cur_ba;
  uint32_t cur_bb;

  // The same for the chroma.
  int32_t c_row_start;
  int32_t c_phase_a;
  int32_t c_phase_b;
  int32_t c_row_acc;
  uint32_t c_cur_aa;
  uint32_t c_cur_ab;
  uint32_t c_cur_ba;
  uint32_t c_cur_bb;

  int32_t src_width;
  int32_t src_height;
  int32_t dst_width;
  int32_t dst_height;
  int32_t band_rows;      // the fewest luma rows in any band but the last
  uint32_t src_offset;    // of `row_start` in its plane, in bytes; not read here either
  uint32_t c_src_offset;  // of `c_row_start`
  const uint8_t* src;
  uint8_t* dst;
  uint8_t* temp;  // unless null, a frame of the working size that is written in place of `dst`
  int32_t rows;
  int32_t c_rows;
};

// Moves `job` from the start of a band to the start of the next, and leaves in `rows` and `c_rows`
// how many it has passed. A band goes on beyond `band_rows` until no result row is left half
// sampled. No pixel is touched.
using NextBandFn = void(const uint8_t* src, uint8_t* dst, int32_t src_width, int32_t src_height,
                        int32_t dst_width, int32_t dst_height, ResizeBandJob* job);
XJPEG_API NextBandFn tovek_resize_yuv420_get_pos;
XJPEG_API NextBandFn tovek_resize_nv21_get_pos;

// Resize one band.
XJPEG_API void _resize_yuv420_tp(const ResizeBandJob* job);
XJPEG_API void _resize_nv21_tp(const ResizeBandJob* job);
