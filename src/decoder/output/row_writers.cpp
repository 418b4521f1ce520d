// Each writer brings its samples into three plain rows and hands them to the pixel store.
#include "decoder/output/row_writers.h"

#include "decoder/output/pixel_store.h"
#include "decoder/output/resample.h"
#include "kernels/cpu.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

// Turns one row of decoded samples into output pixels by way of store_gray, store_rgb or
// store_ycc. The 1to1 writers take the columns from first_column on, the Fast ones first pick
// samples with pick_nearest, and those that receive accumulators first reduce them with
// take_means. Four-component rows become RGB before they are stored. The ink conversion and the
// nearest pick both leave their result in OutputState::scratch, so each result has to be used
// before the next one replaces it. ycc_rgb_convert_internal stands apart and writes straight into
// the caller's rows.
template <Rgba (*ToRgb)(uint8_t, uint8_t, uint8_t, uint8_t)>
XJPEG_INLINE void convert_inks(const uint8_t* __restrict first, const uint8_t* __restrict second,
                               const uint8_t* __restrict third, const uint8_t* __restrict k,
                               uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b,
                               size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Rgba pixel = ToRgb(first[i], second[i], third[i], k[i]);
    r[i] = pixel.r;
    g[i] = pixel.g;
    b[i] = pixel.b;
  }
}

template <auto ToRgb>
RgbRow inks_to_rgb(JpegInfo& ji, const ComponentRows& rows, int width) {
  // The offset applies to the input only. The converted row begins at column 0 of scratch, so
  // nothing after this may add first_column again.
  const int x = ji.output.first_column;
  const SampleArray& rgb = ji.output.scratch;
  // `width` is either column_count or the wanted width, and set_up_writers makes the scratch rows
  // as wide as the larger of the two.
  vectorized<convert_inks<ToRgb>>(rows[0] + x, rows[1] + x, rows[2] + x, rows[3] + x, rgb[0],
                                  rgb[1], rgb[2], width);
  return {rgb[0], rgb[1], rgb[2], width};
}

// Gives ycck_to_rgb the four-argument shape that convert_inks calls.
constexpr Rgba ycck_samples_to_rgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t k) {
  return ycck_to_rgb({y, cb, cr}, k);
}

}  // namespace

RgbRow cmyk_row_to_rgb(JpegInfo& ji, const ComponentRows& rows, int width) {
  return inks_to_rgb<cmyk_to_rgb>(ji, rows, width);
}

RgbRow ycck_row_to_rgb(JpegInfo& ji, const ComponentRows& rows, int width) {
  return inks_to_rgb<ycck_samples_to_rgb>(ji, rows, width);
}

void DORVJ_GrayWriteOutput1to1(JpegInfo* ji, const uint8_t* gray, int32_t width) {
  store_gray(*ji, gray + ji->output.first_column, width);
}

void DORVJ_RGBWriteOutput1to1(JpegInfo* ji, const uint8_t* r, const uint8_t* g, const uint8_t* b,
                              int32_t width) {
  const int x = ji->output.first_column;
  store_rgb(*ji, {r + x, g + x, b + x, width});
}

void DORVJ_YcbcrWriteOutput1to1(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                const uint8_t* cr, int32_t width) {
  // Here first_column travels beside the plane pointers instead of being added to them. Adding it
  // to the pointers as well would shift the row twice.
  store_ycc(*ji, ji->output.out_format, {y, cb, cr, ji->output.first_column, width});
}

void DORVJ_CMYKWriteOutput1to1(JpegInfo* ji, const uint8_t* c, const uint8_t* m, const uint8_t* y,
                               const uint8_t* k, int32_t width) {
  store_rgb(*ji, cmyk_row_to_rgb(*ji, {c, m, y, k}, width));
}

void DORVJ_YCCKWriteOutput1to1(JpegInfo* ji, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               const uint8_t* k, int32_t width) {
  store_rgb(*ji, ycck_row_to_rgb(*ji, {y, cb, cr, k}, width));
}

void DORVJ_FastYcbcrWriteOutput(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                const uint8_t* cr, int32_t) {
  const int x = ji->output.first_column;
  pick_nearest(ji->output, y + x, cb + x, cr + x);
  const SampleArray& picked = ji->output.scratch;
  // The picked rows already begin at the first wanted column, hence the offset of 0. The pixel
  // count comes from the geometry, not from the source width that the caller passes.
  store_ycc(*ji, ji->output.out_format,
            {picked[0], picked[1], picked[2], 0, ji->geometry.wanted.width});
}

void DORVJ_FastYcbcrUpscaleWriteOutput(JpegInfo* ji, const uint8_t* y, const uint8_t* cb,
                                       const uint8_t* cr, int32_t source_width) {
  DORVJ_FastYcbcrWriteOutput(ji, y, cb, cr, source_width);
}

void DORVJ_GrayWriteOutput(JpegInfo* ji, const SampleAccumulator* row, uint32_t width) {
  // One plane is enough: stored_channels<0, 0> feeds the same grey row to all three channels, so
  // their means are equal.
  store_gray(*ji, take_means(ji->output, row, width).r, width);
}

void DORVJ_RGBWriteOutput(JpegInfo* ji, const SampleAccumulator* row, uint32_t width) {
  store_rgb(*ji, take_means(ji->output, row, width));
}

void DORVJ_YcbcrWriteOutput(JpegInfo* ji, const SampleAccumulator* row, uint32_t width) {
  const auto [y, cb, cr, count] = take_means(ji->output, row, width);
  store_ycc(*ji, ji->output.out_format, {y, cb, cr, 0, count});
}

void ycc_rgb_convert_internal(uint32_t width, const uint8_t* table, SampleRows* planes,
                              uint32_t first_row, uint8_t** out_rows, int32_t num_rows) {
  using Pixel = RgbPixel<XJPEG_RGBA8888>;
  for (int32_t row = 0; row < num_rows; ++row) {
    for (size_t x = 0; x < width; ++x) {
      // first_row shifts the input only: with first_row 4, row 1 reads plane row 5 and writes
      // out_rows[1]. The table is indexed by a whole byte, so it needs 256 entries.
      const uint8_t gray = table[planes[0][first_row + row][x]];
      Pixel::store(out_rows[row] + x * Pixel::kBytes, {gray, gray, gray});
    }
  }
}

}  // namespace xjpeg
