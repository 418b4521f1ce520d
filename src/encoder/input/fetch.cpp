// The choice of a fetcher, and the edge filling that they share.
#include "encoder/input/fetch.h"

#include <algorithm>

#include "pixel/format.h"

namespace xjpeg::enc {
namespace {

// Needs `width` of at least 1, because the last real sample is read at `width - 1`. With 5 real
// samples and a padded width of 8, samples 5 to 7 become copies of sample 4.
void fill_component_edges(const EncComponentInfo& component, SampleArray rows, uint32_t width) {
  const uint32_t padded_width = component.padded_width();
  for (uint32_t y = 0; y < component.rows_in_imcu; ++y) {
    std::fill(rows[y] + width, rows[y] + padded_width, rows[y][width - 1]);
  }
  // Each missing row copies the one above it, padding included, so the last real row spreads
  // downwards. This relies on the ascending order and on one real row being there.
  for (uint32_t y = component.rows_in_imcu; y < component.imcu_sample_rows(); ++y) {
    std::copy_n(rows[y - 1], padded_width, rows[y]);
  }
}

}  // namespace

Fetcher* fetcher_for(PixelFormat format) {
  if (is_planar(format)) return __zem_jpeg_enc_get_raw_data;
  if (is_semi_planar(format)) return __zem_jpeg_enc_get_raw_yuv420_nv21_data;
  switch (format) {
    case XJPEG_GRAY8:
      return __zem_jpeg_enc_get_raw_data;
    case XJPEG_YUYV:
      return __zem_jpeg_enc_get_raw_yuyv_data;
    case XJPEG_RGB565:
      return __zem_jpeg_enc_get_raw_rgb565_data;
    case XJPEG_RGB888:
      return __zem_jpeg_enc_get_raw_rgb888_data;
    case XJPEG_RGBA8888:
      return __zem_jpeg_enc_get_raw_rgba8888_data;
    case XJPEG_BGRA8888:
      return __zem_jpeg_enc_get_raw_bgra8888_data;
    default:
      return nullptr;
  }
}

// The fetcher is called without a null test, so the format must be one that `fetcher_for` knows.
// Its result is dropped: the fetchers that can be chosen here all return 1.
int __zem_jpeg_enc_process_image_data(JEInfo* je) {
  fetcher_for(je->input.format)(je);
  return je->compress_data(je, je->sample_bufs.samples.data());
}

// For fetchers that deliver fewer samples than `downsampled_width`, which happens when an odd
// width is read in pairs.
void fill_edges(const JEInfo& je, uint32_t luma_width, uint32_t chroma_width) {
  for (const EncComponentInfo& component : je.frame.components()) {
    const int index = component.component_index;
    fill_component_edges(component, je.sample_bufs.samples[index],
                         index ? chroma_width : luma_width);
  }
}

void fill_edges(const JEInfo& je) {
  for (const EncComponentInfo& component : je.frame.components()) {
    fill_component_edges(component, je.sample_bufs.samples[component.component_index],
                         component.downsampled_width);
  }
}

}  // namespace xjpeg::enc
