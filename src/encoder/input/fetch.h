// From the caller's pixels to the sample rows of one iMCU row.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// Fills the record's sample rows out to whole blocks, repeating the last column and row, moves its
// read positions on, and returns 1.
using Fetcher = int(JEInfo* je);

// Null for a format that cannot be encoded.
Fetcher* fetcher_for(PixelFormat format);

// Fetches and compresses the next iMCU row. Returns 1, or 0 when the output failed.
XJPEG_API int __zem_jpeg_enc_process_image_data(JEInfo* je);

XJPEG_API Fetcher __zem_jpeg_enc_get_raw_data;              // planar and grey
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_yuv420_nv21_data;  // NV21 and NV12
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_bgra8888_data;
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_rgba8888_data;
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_rgb888_data;  // chroma is that of each square's top left

// These two read whole pairs of pixels, so the last column of an odd width repeats its neighbour.
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_yuyv_data;
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_rgb565_data;

// Fetchers for cameras, which no format selects. They read rows of width / 2 groups Y, U, Y, V into
// 4:2:0 (dropping the chroma of odd rows) or 4:2:2, fill no edges, and refuse a grey record.
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_brontel422_data;
XJPEG_API Fetcher __zem_jpeg_enc_get_raw_brontel422_data_for_yuv422;

// Averages squares of 2 x 2 samples from 2 x `rows` input rows into `rows` output rows.
XJPEG_API void h2v2_downsample(uint32_t width, uint32_t unused, int32_t rows,
                               uint32_t output_width_in_blocks, const uint8_t* const* input,
                               uint8_t* const* output);

// Completes the blocks of every component's rows, which hold that many samples so far.
void fill_edges(const JEInfo& je, uint32_t luma_width, uint32_t chroma_width);

// The same when the rows hold all samples of the picture.
void fill_edges(const JEInfo& je);

}  // namespace xjpeg::enc
