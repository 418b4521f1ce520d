// The writers of one output row, for each colour space and each way of resampling.
//
// Rows of samples are at full resolution and begin at column 0 of the strip; a writer starts at
// OutputState::first_column.
#pragma once

#include <cstdint>

#include "decoder/output/upsample.h"
#include "decoder/state/jpeg_info.h"
#include "kernels/decode/pixel_rows.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Without resampling: `width` pixels, each from its own column.
XJPEG_API void DORVJ_GrayWriteOutput1to1(JpegInfo* ji, const uint8_t* gray, int32_t width);
XJPEG_API void DORVJ_RGBWriteOutput1to1(JpegInfo* ji, const uint8_t* r, const uint8_t* g,
                                        const uint8_t* b, int32_t width);
XJPEG_API void DORVJ_YcbcrWriteOutput1to1(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                          const uint8_t* cr, int32_t width);
XJPEG_API void DORVJ_CMYKWriteOutput1to1(JpegInfo* ji, const uint8_t* c, const uint8_t* m,
                                         const uint8_t* y, const uint8_t* k, int32_t width);
XJPEG_API void DORVJ_YCCKWriteOutput1to1(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                         const uint8_t* cr, const uint8_t* k, int32_t width);

// The nearest sample to each wanted column, by Resampler::taps, which were made for `source_width`.
XJPEG_API void DORVJ_FastYcbcrWriteOutput(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                          const uint8_t* cr, int32_t source_width);
XJPEG_API void DORVJ_FastYcbcrUpscaleWriteOutput(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                                 const uint8_t* cr, int32_t source_width);

// The means of `width` accumulators that hold four samples each.
using AccumulatorWriter = void(JpegInfo* ji, const SampleAccumulator* row, uint32_t width);
XJPEG_API AccumulatorWriter DORVJ_GrayWriteOutput;
XJPEG_API AccumulatorWriter DORVJ_RGBWriteOutput;
XJPEG_API AccumulatorWriter DORVJ_YcbcrWriteOutput;

// Opaque 32-bit pixels of grey table[sample], from `num_rows` rows of the first plane.
XJPEG_API void ycc_rgb_convert_internal(uint32_t width, const uint8_t* table, SampleRows* planes,
                                        uint32_t first_row, uint8_t** out_rows, int32_t num_rows);

// `width` columns of a four-component row as RGB, in OutputState::scratch.
RgbRow cmyk_row_to_rgb(JpegInfo& ji, const ComponentRows& rows, int width);
RgbRow ycck_row_to_rgb(JpegInfo& ji, const ComponentRows& rows, int width);

}  // namespace xjpeg
