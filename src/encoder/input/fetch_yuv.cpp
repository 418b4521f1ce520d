// The fetchers of YUV and grey input, which only copy and separate samples.
#include <algorithm>

#include "encoder/input/fetch.h"
#include "kernels/encode/row_loops.h"
#include "platform/arithmetic.h"

namespace xjpeg::enc {
namespace {

constexpr uint32_t kYuyvGroupBytes = 4;

// `source` is a reference into the record, so stepping it leaves the plane pointer at the next
// iMCU row. Rows are taken to lie `downsampled_width` bytes apart, with no gap between them.
void copy_plane(JEInfo& je, const EncComponentInfo& component) {
  const uint8_t*& source = je.input.planes[component.component_index];
  const SampleArray rows = je.sample_bufs.samples[component.component_index];
  for (uint32_t y = 0; y < component.rows_in_imcu; ++y, source += component.downsampled_width) {
    std::copy_n(source, component.downsampled_width, rows[y]);
  }
}

// Where two rows share a chroma row the upper one wins, by coming last.
void split_yuyv_rows(JEInfo& je, uint32_t groups, uint32_t groups_per_row, int chroma_shift_y) {
  const auto& [y, cb, cr] = je.sample_bufs.samples;
  const uint32_t rows = je.frame.comp_info[0].rows_in_imcu;
  // The stride comes from `groups_per_row` and not from `groups`, since a row may end in a group
  // that is not split.
  const size_t stride = size_t{kYuyvGroupBytes} * groups_per_row;
  // The test precedes the decrement, so the unsigned counter still reaches row 0 and then stops.
  // With a shift of 1, row 1 and then row 0 write chroma row 0.
  for (uint32_t row = rows; row-- > 0;) {
    split_yuyv(je.input.planes[0] + row * stride, y[row], cb[row >> chroma_shift_y],
               cr[row >> chroma_shift_y], groups);
  }
  je.input.planes[0] += rows * stride;
}

int fetch_camera_rows(JEInfo& je, int chroma_shift_y) {
  // A grey record is turned away before its chroma rows are touched.
  if (je.frame.num_components != kMaxComponents) return 0;
  const uint32_t groups = je.frame.comp_info[0].downsampled_width / 2;
  split_yuyv_rows(je, groups, groups, chroma_shift_y);
  return 1;
}

}  // namespace

int __zem_jpeg_enc_get_raw_data(JEInfo* je) {
  for (const EncComponentInfo& component : je->frame.components()) copy_plane(*je, component);
  fill_edges(*je);
  return 1;
}

int __zem_jpeg_enc_get_raw_yuv420_nv21_data(JEInfo* je) {
  copy_plane(*je, je->frame.comp_info[0]);
  SampleArray first = je->sample_bufs.samples[1], second = je->sample_bufs.samples[2];
  // NV21 stores Cr before Cb, so the first byte of each pair has to go to the Cr rows.
  if (je->input.format == XJPEG_NV21) std::swap(first, second);
  const EncComponentInfo& chroma = je->frame.comp_info[1];
  const uint8_t*& source = je->input.planes[1];
  for (uint32_t y = 0; y < chroma.rows_in_imcu;
       ++y, source += size_t{2} * chroma.downsampled_width) {
    split_pairs(source, first[y], second[y], chroma.downsampled_width);
  }
  fill_edges(*je);
  return 1;
}

int __zem_jpeg_enc_get_raw_yuyv_data(JEInfo* je) {
  const uint32_t width = je->frame.image_width;
  // A width of 5 splits 2 groups but steps 3 groups, or 12 bytes, per row; the fifth luma sample
  // is then filled from the fourth. A width of 1 still splits one group, and the `min` below keeps
  // just its first luma sample as real.
  const uint32_t groups = std::max(width / 2, 1u);
  split_yuyv_rows(*je, groups, divide_up(width, 2), /*chroma_shift_y=*/0);
  fill_edges(*je, std::min(2 * groups, width), groups);
  return 1;
}

int __zem_jpeg_enc_get_raw_brontel422_data(JEInfo* je) { return fetch_camera_rows(*je, 1); }

int __zem_jpeg_enc_get_raw_brontel422_data_for_yuv422(JEInfo* je) {
  return fetch_camera_rows(*je, 0);
}

}  // namespace xjpeg::enc
