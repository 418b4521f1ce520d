// The output stage's own state: upsampling, resampling and the place of the next pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoder/state/frame.h"
#include "decoder/state/main_buffer.h"
#include "pixel/accumulator.h"
#include "pixel/geometry.h"
#include "platform/memory.h"
#include "xjpeg/pixel_format.h"

struct JpegInfo;

namespace xjpeg {

// Brings one row group of a component, max_v_samp rows of the scaled picture, to full resolution.
// *out_slot lists the rows that result.
using UpsampleFn = void (*)(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
                            SampleRows* out_slot);

// Writes the output rows that source row MainBuffer::output_scanline completes. Clears row_pending
// unless the row limit stops it first. `num_rows` is 1, or 0 to do nothing but clear the flag.
using RowConverterFn = void (*)(JpegInfo* ji, uint8_t** out_row_slot, uint32_t num_rows);

// Writes `width` pixels of one row, or two when `y_row_next` is not null, straight from the strip.
using MergedWriterFn = void (*)(JpegInfo* ji, const uint8_t* y_row, const uint8_t* y_row_next,
                                const uint8_t* cb_row, const uint8_t* cr_row, int32_t width);

struct ComponentUpsampler {
  UpsampleFn method = nullptr;
  int h_expand = 1;
  int v_expand = 1;
  int rowgroup_height = 0;         // rows of the component in a row group
  SampleRows color_buf = nullptr;  // the current row group: `row_list`, or rows of the strip
  std::array<uint8_t*, kMaxSampling> row_list{};
  SampleArray widened;  // rowgroup_height rows, when h_expand is not 1
};

struct Upsampler {
  std::array<ComponentUpsampler, kMaxComponents> components;
  int group_row = -1;  // the row of the scaled picture at which every color_buf begins
};

struct ColorConverter {
  RowConverterFn convert_row = nullptr;
  MergedWriterFn write_merged = nullptr;  // takes the converter's place when it is set
  int merged_rows = 0;                    // rows that share a row of chroma there
};

struct Resampler {
  bool nearest = false;  // one sample to a pixel instead of the mean of four
  // For each wanted column, the two columns that it samples, counted from first_column. With
  // `nearest` they are that of its luma and that of its chroma.
  std::array<Buffer<uint16_t>, 2> taps;
  VectorBuffer<SampleAccumulator> column_sums;  // the upper and the lower row, added
  VectorBuffer<SampleAccumulator> accum_row;
  // The source rows that accum_row holds the sums of, so that output rows that take the same two
  // cost no more than their writing; none yet when negative.
  std::array<int, 2> summed_rows{-1, -1};
};

// A plane of the caller's buffer, from the corner of the picture.
struct OutputPlane {
  uint8_t* corner = nullptr;
  ptrdiff_t stride = 0;

  uint8_t* row(int index) const { return corner + index * stride; }
};

struct PixelStore {
  std::array<OutputPlane, 3> planes;
  Size size;  // of the picture, before the rotation
  int next_row = 0;
  int chroma_phase = 0;  // which row of a pair gives its chroma

  // A turned picture gathers its rows here first; the last of them is row next_row - 1.
  VectorBuffer<uint8_t> band;
  ptrdiff_t band_stride = 0;
  int band_rows = 0;

  SampleArray ycc;  // three rows, for a YUV format when the frame is not YCbCr
};

struct OutputState {
  PixelFormat out_format = XJPEG_RGB565;
  int32_t rows_written = 0;  // rows of OutputGeometry::wanted that are in the caller's buffer
  int32_t row_limit = 0;     // the stage pauses when rows_written gets here
  bool row_pending = false;  // the current source row has output rows to give

  // The columns of the strip that the wanted pixels are made from.
  int first_column = 0;
  int column_count = 0;

  Upsampler upsampler;
  ColorConverter color_converter;
  Resampler resampler;
  SampleArray scratch;  // three rows, for samples on their way between two steps
  PixelStore store;
};

}  // namespace xjpeg
