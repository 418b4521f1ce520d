// Resampling across a row: the nearest sample, or the mean of four.
//
// The four lie under the quarter points of the output pixel. Its upper and its lower source row are
// added column by column, and then its left and its right column of those sums.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "kernels/decode/pixel_rows.h"

namespace xjpeg {

// Settles OutputState::first_column and column_count, and what a resampled picture needs besides.
[[nodiscard]] bool set_up_columns(JpegInfo& ji);

// Fills OutputState::scratch with the nearest samples. The rows begin at first_column.
void pick_nearest(OutputState& output, const uint8_t* y, const uint8_t* cb, const uint8_t* cr);

// The two source rows of an output row, each from first_column on. The lower one completes
// Resampler::accum_row. The three channels of an RgbRow may be any three here.
void add_upper_row(Resampler& resampler, const RgbRow& row);
void add_lower_row(Resampler& resampler, const RgbRow& row);

// The three means of each accumulator, in OutputState::scratch.
RgbRow take_means(OutputState& output, const SampleAccumulator* sums, int width);

}  // namespace xjpeg
