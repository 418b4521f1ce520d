// One walk over the output rows, instantiated for each colour space and each resampler.
#include "decoder/output/row_converters.h"

#include <array>
#include <utility>

#include "decoder/output/output_stage.h"
#include "decoder/output/resample.h"
#include "decoder/output/row_writers.h"
#include "decoder/output/upsample.h"
#include "pixel/sample_positions.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

// Each colour space says how a row is written as it is, which three channels of it are resampled,
// and who writes their means.
template <int Second, int Third>
RgbRow stored_channels(JpegInfo& ji, const ComponentRows& rows, int width) {
  const int x = ji.output.first_column;
  return {rows[0] + x, rows[Second] + x, rows[Third] + x, width};
}

template <int Components, auto Write1to1, auto Channels, AccumulatorWriter* WriteMeans>
struct ColorSpace {
  static constexpr auto channels = Channels;
  static constexpr auto write_means = WriteMeans;

  static void write(JpegInfo& ji, const ComponentRows& rows, int width) {
    if constexpr (Components == 1) Write1to1(&ji, rows[0], width);
    if constexpr (Components == 3) Write1to1(&ji, rows[0], rows[1], rows[2], width);
    if constexpr (Components == 4) Write1to1(&ji, rows[0], rows[1], rows[2], rows[3], width);
  }
};

using Gray = ColorSpace<1, DORVJ_GrayWriteOutput1to1, stored_channels<0, 0>, DORVJ_GrayWriteOutput>;
using Rgb = ColorSpace<3, DORVJ_RGBWriteOutput1to1, stored_channels<1, 2>, DORVJ_RGBWriteOutput>;
using Ycbcr =
    ColorSpace<3, DORVJ_YcbcrWriteOutput1to1, stored_channels<1, 2>, DORVJ_YcbcrWriteOutput>;
using Cmyk = ColorSpace<4, DORVJ_CMYKWriteOutput1to1, cmyk_row_to_rgb, DORVJ_RGBWriteOutput>;
using Ycck = ColorSpace<4, DORVJ_YCCKWriteOutput1to1, ycck_row_to_rgb, DORVJ_RGBWriteOutput>;

using RowPositions = SamplePositions (*)(int32_t source, int32_t output);

// The first and the last source row of an output row.
using RowPair = std::array<int, 2>;

// Calls `begin(rows)` for each output row whose first source row is the current one, and
// `finish(rows)` for each whose last one is. No row begins before the one above it has finished,
// so rows_written is all that the walk needs to go on after a pause.
template <class Begin, class Finish>
void walk_output_rows(JpegInfo& ji, RowPositions first, RowPositions last, Begin begin,
                      Finish finish) {
  const OutputGeometry& geometry = ji.geometry;
  OutputState& output = ji.output;
  const SamplePositions first_rows = first(geometry.source.height, geometry.output.height);
  const SamplePositions last_rows = last(geometry.source.height, geometry.output.height);
  const int current = ji.main_buffer.output_scanline - geometry.source.y;

  while (output.rows_written < geometry.wanted.height) {
    const int row = geometry.wanted.y + output.rows_written;
    const RowPair rows{first_rows[row], last_rows[row]};
    if (rows[0] > current) break;
    if (output.rows_written >= output.row_limit) return;
    if (rows[0] == current) begin(rows);
    if (rows[1] > current) break;
    finish(rows);
  }
  output.row_pending = false;
}

template <class Write>
void walk_nearest_rows(JpegInfo& ji, Write write) {
  walk_output_rows(
      ji, SamplePositions::centre, SamplePositions::centre, [](RowPair) {},
      [&](RowPair) { write(); });
}

template <class Space>
void unscaled(JpegInfo& ji) {
  walk_nearest_rows(ji, [&] { Space::write(ji, upsampled_row(ji), ji.geometry.wanted.width); });
}

template <class Space>
void four_point(JpegInfo& ji) {
  if (ji.geometry.one_to_one()) return unscaled<Space>(ji);
  Resampler& resampler = ji.output.resampler;
  const auto row = [&] { return Space::channels(ji, upsampled_row(ji), ji.output.column_count); };
  // An enlarged picture takes the same two rows for many output rows; their sums are kept, since a
  // row much wider than the output would otherwise be added up again for each of them.
  walk_output_rows(
      ji, SamplePositions::first_quarter, SamplePositions::third_quarter,
      [&](RowPair rows) {
        if (rows != resampler.summed_rows) add_upper_row(resampler, row());
      },
      [&](RowPair rows) {
        if (rows != std::exchange(resampler.summed_rows, rows)) add_lower_row(resampler, row());
        Space::write_means(&ji, resampler.accum_row.data(), ji.geometry.wanted.width);
      });
}

template <auto Write>
void nearest(JpegInfo& ji) {
  if (ji.geometry.one_to_one()) return unscaled<Ycbcr>(ji);
  walk_nearest_rows(ji, [&] {
    const ComponentRows rows = upsampled_row(ji);
    Write(&ji, rows[0], rows[1], rows[2], ji.geometry.source.width);
  });
}

// Whether a YCbCr picture trades the mean of four samples for speed.
bool prefers_nearest(const OutputGeometry& geometry, DecMode decode_mode) {
  // An icon is too small for the eye to tell the nearest sample from the mean, and lists show
  // many of them at once, so speed wins up to 99 pixels a side.
  constexpr Size kIcon{99, 99};
  if (decode_mode >= XJPEG_MODE_SMALLER) return true;
  if (geometry.enlarges()) return false;
  // Keeping at least 7 of every 12 samples, the nearest sample passes over at most 5 of them and
  // never two side by side, too little to alias visibly in a photo. Below that, thin lines and
  // fine texture start to break up, which the mean of four avoids.
  const auto keeps_seven_twelfths = [](int from, int to) { return 7 * from <= 12 * to; };
  const bool shrinks_little = keeps_seven_twelfths(geometry.scaled.width, geometry.target.width) &&
                              keeps_seven_twelfths(geometry.scaled.height, geometry.target.height);
  return kIcon.holds(geometry.target) || (decode_mode == XJPEG_MODE_NEAREST && shrinks_little);
}

struct Converters {
  RowConverterFn whole;
  RowConverterFn partial;
  RowConverterFn enlarging;
};

Converters converters_for(JpegColorSpace color_space, bool nearest_sample) {
  switch (color_space) {
    case JpegColorSpace::kGray:
      return {DORVJ_DoGrayConvert, DORVJ_DoGrayConvert_Partial, DORVJ_DoGrayUpscaleConvert};
    case JpegColorSpace::kRgb:
      return {DORVJ_DoRgbConvert, DORVJ_DoRgbConvert_Partial, DORVJ_DoRgbUpscaleConvert};
    case JpegColorSpace::kYcbcr:
      if (nearest_sample) {
        return {DORVJ_DoFastYcbcrToRgb, DORVJ_DoFastYcbcrToRgb_Partial,
                DORVJ_DoFastYcbcrToUpscaleRgb};
      }
      return {DORVJ_DoYcbcrToRgb, DORVJ_DoYcbcrToRgb_Partial, DORVJ_DoYcbcrToUpscaleRgb};
    case JpegColorSpace::kCmyk:
      return {DORVJ_DoCMYKToRgb, DORVJ_DoCMYKToRgb_Partial, DORVJ_DoCMYKToRgb};
    case JpegColorSpace::kYcck:
      return {DORVJ_DoYCCKToRgb, DORVJ_DoYCCKToRgb_Partial, DORVJ_DoYCCKToRgb};
    default:
      return {};
  }
}

}  // namespace

#define XJPEG_DEFINE_CONVERTER(name, convert)             \
  void name(JpegInfo* ji, uint8_t**, uint32_t num_rows) { \
    if (num_rows > 0) return convert(*ji);                \
    ji->output.row_pending = false;                       \
  }

XJPEG_DEFINE_CONVERTER(DORVJ_DoGrayConvert, four_point<Gray>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoGrayConvert_Partial, four_point<Gray>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoGrayUpscaleConvert, four_point<Gray>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoRgbConvert, four_point<Rgb>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoRgbConvert_Partial, four_point<Rgb>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoRgbUpscaleConvert, four_point<Rgb>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoCMYKToRgb, four_point<Cmyk>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoCMYKToRgb_Partial, four_point<Cmyk>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoYCCKToRgb, four_point<Ycck>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoYCCKToRgb_Partial, four_point<Ycck>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoYcbcrToRgb, four_point<Ycbcr>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoYcbcrToRgb_Partial, four_point<Ycbcr>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoYcbcrToUpscaleRgb, four_point<Ycbcr>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoFastYcbcrToRgb, nearest<DORVJ_FastYcbcrWriteOutput>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoFastYcbcrToRgb_Partial, nearest<DORVJ_FastYcbcrWriteOutput>)
XJPEG_DEFINE_CONVERTER(DORVJ_DoFastYcbcrToUpscaleRgb, nearest<DORVJ_FastYcbcrUpscaleWriteOutput>)

bool choose_row_converter(JpegInfo& ji) {
  const JpegColorSpace color_space = ji.frame.color_space;
  bool& nearest_sample = ji.output.resampler.nearest;
  nearest_sample =
      color_space == JpegColorSpace::kYcbcr && prefers_nearest(ji.geometry, ji.options.decode_mode);

  const Converters converters = converters_for(color_space, nearest_sample);
  RowConverterFn& chosen = ji.output.color_converter.convert_row;
  chosen = ji.options.partial ? converters.partial : converters.whole;
  if (ji.geometry.enlarges()) chosen = converters.enlarging;
  return chosen != nullptr;
}

}  // namespace xjpeg
