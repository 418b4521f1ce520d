// The fetchers of RGB input, which convert to YCbCr 4:2:0 two rows at a time.
#include <algorithm>

#include "encoder/input/fetch.h"
#include "kernels/encode/row_loops.h"
#include "pixel/format.h"

namespace xjpeg::enc {
namespace {

// Two rows of pixels and where their samples go.
struct RowPair {
  const uint8_t* pixels[2];
  uint8_t* const* luma;
  uint8_t* cb;
  uint8_t* cr;
};

// A last row without a partner stands for both rows of its pair.
template <class Convert>
void convert_row_pairs(JEInfo& je, Convert convert) {
  const auto& [y, cb, cr] = je.sample_bufs.samples;
  const uint32_t rows = je.frame.comp_info[0].rows_in_imcu;
  const size_t stride =
      static_cast<size_t>(je.frame.image_width) * rgb_pixel_bytes(je.input.format);
  for (uint32_t row = 0; row < rows; row += 2) {
    const uint8_t* upper = je.input.planes[0] + row * stride;
    const uint8_t* lower = row + 1 < rows ? upper + stride : upper;
    convert(RowPair{{upper, lower}, y + row, cb[row / 2], cr[row / 2]});
  }
  je.input.planes[0] += rows * stride;
}

// Where a set has no converter that averages the chroma too, the chroma of each pair of rows is
// converted at full size first.
int fetch_four_byte_pixels(JEInfo& je, EncodeKernels::RgbToYcc* to_ycc, RgbToYcc420* to_ycc_420) {
  const uint32_t width = je.frame.image_width;
  if (to_ycc_420) {
    convert_row_pairs(je, [&](const RowPair& pair) {
      to_ycc_420(width, pair.pixels, pair.luma, pair.cb, pair.cr);
    });
    fill_edges(je);
    return 1;
  }
  const auto downsample = [&](SampleArray full, uint8_t* out) {
    // The last column of an odd width is its own partner.
    if (width % 2) {
      for (uint8_t* row : {full[0], full[1]}) row[width] = row[width - 1];
    }
    h2v2_downsample(width, 0, 1, je.frame.comp_info[1].width_in_blocks, full, &out);
  };
  convert_row_pairs(je, [&](const RowPair& pair) {
    uint8_t* const* planes[] = {pair.luma, je.sample_bufs.full_rows[0],
                                je.sample_bufs.full_rows[1]};
    to_ycc(width, pair.pixels, planes, 0, 2);
    downsample(je.sample_bufs.full_rows[0], pair.cb);
    downsample(je.sample_bufs.full_rows[1], pair.cr);
  });
  fill_edges(je);
  return 1;
}

}  // namespace

int __zem_jpeg_enc_get_raw_rgba8888_data(JEInfo* je) {
  return fetch_four_byte_pixels(*je, encode_kernels().rgbx_to_ycc,
                                encode_kernels().rgbx_to_ycc_420);
}

int __zem_jpeg_enc_get_raw_bgra8888_data(JEInfo* je) {
  return fetch_four_byte_pixels(*je, encode_kernels().bgrx_to_ycc,
                                encode_kernels().bgrx_to_ycc_420);
}

int __zem_jpeg_enc_get_raw_rgb888_data(JEInfo* je) {
  convert_row_pairs(*je, [je](const RowPair& pair) {
    for (int i : {0, 1}) rgb888_to_luma(pair.pixels[i], pair.luma[i], je->frame.image_width);
    rgb888_to_chroma(pair.pixels[0], pair.cb, pair.cr, je->frame.comp_info[1].downsampled_width);
  });
  fill_edges(*je);
  return 1;
}

int __zem_jpeg_enc_get_raw_rgb565_data(JEInfo* je) {
  const bool single_column = je->frame.image_width == 1;
  const uint32_t squares = single_column ? 1 : je->frame.image_width / 2;
  convert_row_pairs(*je, [=](RowPair pair) {
    uint8_t doubled[2][4];
    for (int i : {0, 1}) {
      if (single_column) {
        for (int byte = 0; byte < 4; ++byte) doubled[i][byte] = pair.pixels[i][byte % 2];
        pair.pixels[i] = doubled[i];
      }
      rgb565_to_luma(pair.pixels[i], pair.luma[i], 2 * squares);
    }
    rgb565_to_chroma(pair.pixels[0], pair.pixels[1], pair.cb, pair.cr, squares);
  });
  fill_edges(*je, 2 * squares, squares);
  return 1;
}

void h2v2_downsample(uint32_t /*width*/, uint32_t /*unused*/, int32_t rows,
                     uint32_t output_width_in_blocks, const uint8_t* const* input,
                     uint8_t* const* output) {
  for (ptrdiff_t y = 0; y < rows; ++y) {
    average_2x2(input[2 * y], input[2 * y + 1], output[y], kBlockSide * output_width_in_blocks);
  }
}

}  // namespace xjpeg::enc
