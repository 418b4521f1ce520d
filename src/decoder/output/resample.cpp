// The column tables of the resamplers, and the loops over them.
#include "decoder/output/resample.h"

#include <algorithm>

#include "kernels/cpu.h"
#include "pixel/accumulator.h"
#include "pixel/format.h"
#include "pixel/sample_positions.h"

namespace xjpeg {
namespace {

// Packs three samples into one integer, so that a single addition serves all three channels. No
// lane may carry into the next: four samples add up to at most 4 * 255 = 1020, which takes ten
// bits. With Add false the old sums are not read, so they need no clearing first.
template <bool Add>
XJPEG_INLINE void accumulate(const uint8_t* __restrict a, const uint8_t* __restrict b,
                             const uint8_t* __restrict c, SampleAccumulator* __restrict sums,
                             size_t count) {
  for (size_t i = 0; i < count; ++i) {
    sums[i] = (Add ? sums[i] : 0) + (a[i] << kFirstLane | b[i] << kSecondLane | c[i] << kThirdLane);
  }
}

XJPEG_INLINE void divide_by_four(const SampleAccumulator* __restrict sums, uint8_t* __restrict a,
                                 uint8_t* __restrict b, uint8_t* __restrict c, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Rounds down: 10 + 11 + 11 + 11 = 43 gives 10. The cast drops the lanes above, and loses
    // nothing of this one because 1020 / 4 = 255 still fits a byte.
    a[i] = static_cast<uint8_t>(sums[i] >> (kFirstLane + kMeanShift));
    b[i] = static_cast<uint8_t>(sums[i] >> (kSecondLane + kMeanShift));
    c[i] = static_cast<uint8_t>(sums[i] >> (kThirdLane + kMeanShift));
  }
}

// Fills the taps with columns of OutputGeometry::source.
void find_taps(const OutputGeometry& geometry, PixelFormat format, Resampler& resampler) {
  const int from = geometry.source.width, to = geometry.output.width;
  const Rect& wanted = geometry.wanted;
  const auto fill = [&](Buffer<uint16_t>& taps, SamplePositions positions) {
    positions.for_each(wanted.x, wanted.width, [&](int i, int column) { taps[i] = column; });
  };
  auto& [first, second] = resampler.taps;
  fill(first, resampler.nearest ? SamplePositions::centre(from, to)
                                : SamplePositions::first_quarter(from, to));
  fill(second, resampler.nearest ? SamplePositions::centre(from, to)
                                 : SamplePositions::third_quarter(from, to));
  // Otherwise the two lists stay as filled: for the nearest sample they are equal, and chroma is
  // read at the luma column.
  if (!resampler.nearest || chroma_shift(format).x == 0) return;

  // Chroma of half the width is sampled on its own grid, as far as the strip holds it.
  const auto pairs = SamplePositions::centre(from, divide_up(to, 2));
  const int left = geometry.needed.x - geometry.source.x;
  for (int i = 0; i < wanted.width; ++i) {
    // Pairs are counted from the left edge of the whole output, not of the wanted rectangle, so
    // that a crop pairs its pixels as the full picture does. With wanted.x = 3, pixel 0 lies in
    // pair 1, and pixels 1 and 2 in pair 2.
    second[i] = std::clamp(pairs[(wanted.x + i) / 2], left, left + geometry.needed.width - 1);
  }
}

}  // namespace

bool set_up_columns(JpegInfo& ji) {
  const OutputGeometry& geometry = ji.geometry;
  OutputState& output = ji.output;
  const int source_x = geometry.source.x - ji.main_buffer.origin_x;
  const int width = geometry.wanted.width;
  if (geometry.one_to_one()) {
    output.first_column = source_x + geometry.wanted.x;
    output.column_count = width;
    return true;
  }

  Resampler& resampler = output.resampler;
  auto& [first, second] = resampler.taps;
  if (!first.allocate(width) || !second.allocate(width)) return false;
  find_taps(geometry, output.out_format, resampler);
  // Taps never fall from left to right, so the ends of both lists bound the columns read; this
  // needs a width of at least 1. Taps from 40 to 99 give a column_count of 60 and become 0 to 59
  // below, relative to first_column.
  const uint16_t leftmost = std::min(first[0], second[0]);
  output.first_column = source_x + leftmost;
  output.column_count = std::max(first[width - 1], second[width - 1]) - leftmost + 1;
  for (const Buffer<uint16_t>& taps : resampler.taps) {
    for (uint16_t& column : taps) column -= leftmost;
  }
  resampler.summed_rows = {-1, -1};
  // The nearest sample needs no sums. accum_row may start uninitialised because add_lower_row
  // writes each entry.
  return resampler.nearest || (resampler.column_sums.allocate_zeroed(output.column_count) &&
                               resampler.accum_row.allocate(width));
}

// Chroma is indexed by source columns as luma is, so cb and cr must already be at full width.
void pick_nearest(OutputState& output, const uint8_t* y, const uint8_t* cb, const uint8_t* cr) {
  const auto luma_taps = output.resampler.taps[0].span();
  const auto chroma_taps = output.resampler.taps[1].span();
  uint8_t* const out[] = {output.scratch[0], output.scratch[1], output.scratch[2]};
  for (size_t i = 0; i < luma_taps.size(); ++i) {
    const uint16_t chroma = chroma_taps[i];
    out[0][i] = y[luma_taps[i]];
    out[1][i] = cb[chroma];
    out[2][i] = cr[chroma];
  }
}

// Overwrites column_sums, so it must precede add_lower_row, which adds to them.
void add_upper_row(Resampler& resampler, const RgbRow& row) {
  vectorized<accumulate<false>>(row.r, row.g, row.b, resampler.column_sums.data(), row.width);
}

void add_lower_row(Resampler& resampler, const RgbRow& row) {
  SampleAccumulator* sums = resampler.column_sums.data();
  vectorized<accumulate<true>>(row.r, row.g, row.b, sums, row.width);
  const uint16_t* left = resampler.taps[0].data();
  const uint16_t* right = resampler.taps[1].data();
  const auto pixels = resampler.accum_row.span();
  // Left and right may be the same column, which then counts twice and keeps the divisor at four:
  // a column sum of 404 gives 808, and a mean of 202.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = sums[left[i]] + sums[right[i]];
}

// The returned row points into scratch and holds only until that is written again.
RgbRow take_means(OutputState& output, const SampleAccumulator* sums, int width) {
  const SampleArray& means = output.scratch;
  vectorized<divide_by_four>(sums, means[0], means[1], means[2], width);
  return {means[0], means[1], means[2], width};
}

}  // namespace xjpeg
