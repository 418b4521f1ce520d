// One merged writer, named for four samplings times four formats.
#include "decoder/output/merged_writers.h"

#include "decoder/output/pixel_store.h"
#include "kernels/cpu.h"
#include "pixel/format.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

void write_rows(JpegInfo& ji, PixelFormat format, YccRow row, const uint8_t* y_row_next) {
  if (y_row_next) return store_ycc_pair(ji, format, row, y_row_next);
  store_ycc(ji, format, row);
}

// An odd last sample is its own mean.
XJPEG_INLINE void average_pairs(const uint8_t* __restrict from, uint8_t* __restrict to,
                                size_t count) {
  for (size_t i = 0; i < count / 2; ++i) to[i] = (from[2 * i] + from[2 * i + 1]) >> 1;
  if (count % 2) to[count / 2] = from[count - 1];
}

// From 4:4:4 to I420, and only there, chroma is the mean of each pair of columns.
void write_full_chroma(JpegInfo& ji, PixelFormat format, YccRow row, const uint8_t*) {
  if (format == XJPEG_I420) {
    const SampleArray& means = ji.output.scratch;
    vectorized<average_pairs>(row.cb + row.first, means[0], row.width);
    vectorized<average_pairs>(row.cr + row.first, means[1], row.width);
    row = {row.y + row.first, means[0], means[1], 0, row.width, 1};
  }
  store_ycc(ji, format, row);
}

// The writers of one sampling.
struct MergedWriters {
  MergedWriterFn any_format;
  MergedWriterFn rgb565;
  MergedWriterFn rgba;
  MergedWriterFn bgra;

  MergedWriterFn for_format(PixelFormat format) const {
    if (format == XJPEG_RGBA8888) return rgba;
    if (format == XJPEG_BGRA8888) return bgra;
    return format == XJPEG_RGB565 ? rgb565 : any_format;
  }
};

// Full chroma has no upsampling to save, so its writers serve only a plain decode at the caller's
// size. The choice shows in I420, whose chroma only they average.
bool is_plain_decode(const JpegInfo& ji) {
  const OutputGeometry& geometry = ji.geometry;
  return ji.options.decode_mode == XJPEG_MODE_DEFAULT && geometry.request == geometry.target &&
         geometry.request.height > 1 && !geometry.onepass && geometry.scale.pooled_blocks() == 1;
}

}  // namespace

#define XJPEG_DEFINE_MERGED_WRITER(name, format, write, shift)                                    \
  void name(JpegInfo* ji, const uint8_t* y_row, const uint8_t* y_row_next, const uint8_t* cb_row, \
            const uint8_t* cr_row, int32_t width) {                                               \
    write(*ji, format, {y_row, cb_row, cr_row, ji->output.first_column, width, shift},            \
          y_row_next);                                                                            \
  }

// Defines the four writers whose names begin with `stem`, and `table`, which lists them.
#define XJPEG_DEFINE_MERGED_WRITERS(table, stem, write, shift)                \
  XJPEG_DEFINE_MERGED_WRITER(stem, ji->output.out_format, write, shift)       \
  XJPEG_DEFINE_MERGED_WRITER(stem##_toRGB565, XJPEG_RGB565, write, shift)     \
  XJPEG_DEFINE_MERGED_WRITER(stem##_toRGBA8888, XJPEG_RGBA8888, write, shift) \
  XJPEG_DEFINE_MERGED_WRITER(stem##_toBGRA8888, XJPEG_BGRA8888, write, shift) \
  constexpr MergedWriters table{stem, stem##_toRGB565, stem##_toRGBA8888, stem##_toBGRA8888};

XJPEG_DEFINE_MERGED_WRITERS(k420, DORVJ_YcbcrWriteOutput1to1_YUV420, write_rows, 1)
XJPEG_DEFINE_MERGED_WRITERS(k422, DORVJ_YcbcrWriteOutput1to1_YUV422_H2V1, write_rows, 1)
XJPEG_DEFINE_MERGED_WRITERS(k440, DORVJ_YcbcrWriteOutput1to1_YUV422_H1V2, write_rows, 0)
XJPEG_DEFINE_MERGED_WRITERS(k444, DORVJ_YcbcrWriteOutput1to1_YUV444, write_full_chroma, 0)

void choose_merged_writer(JpegInfo& ji) {
  ColorConverter& converter = ji.output.color_converter;
  converter.write_merged = nullptr;
  const PixelFormat format = ji.output.out_format;
  if (ji.frame.color_space != JpegColorSpace::kYcbcr || !ji.geometry.one_to_one()) return;
  if (format == XJPEG_I440 || format == XJPEG_I444) return;  // these need chroma of full width

  const auto factors = [&](int index) {
    const ComponentUpsampler& component = ji.output.upsampler.components[index];
    return Size{component.h_expand, component.v_expand};
  };
  constexpr Size kFull{1, 1};
  const Size chroma = factors(1);
  if (factors(0) != kFull || factors(2) != chroma || !Size{2, 2}.holds(chroma)) return;
  if (chroma == kFull && !is_plain_decode(ji)) return;

  constexpr MergedWriters kBySampling[2][2] = {{k444, k422}, {k440, k420}};
  converter.write_merged = kBySampling[chroma.height - 1][chroma.width - 1].for_format(format);
  converter.merged_rows = chroma.height;
}

}  // namespace xjpeg
