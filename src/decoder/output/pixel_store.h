// The one way into the caller's buffer: a row of YCbCr, RGB or grey samples, stored in any output
// format at the next row of the picture. Each store counts one row in OutputState::rows_written.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "kernels/decode/pixel_rows.h"

namespace xjpeg {

[[nodiscard]] bool allocate_store(JpegInfo& ji);

// `format` is OutputState::out_format, which some callers know at compile time.
void store_ycc(JpegInfo& ji, PixelFormat format, const YccRow& row);
// `row`, then the same with the luma row `y_next`: two stores, in one call where that pays.
void store_ycc_pair(JpegInfo& ji, PixelFormat format, const YccRow& row, const uint8_t* y_next);
void store_rgb(JpegInfo& ji, const RgbRow& row);
void store_gray(JpegInfo& ji, const uint8_t* row, int width);

}  // namespace xjpeg
