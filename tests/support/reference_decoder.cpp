/*
 * Runs libjpeg-turbo over a file in memory, either down to pixels or only to the coefficients,
 * which are then encoded again. The reading and writing run inside LibjpegErrors::attempt, so a
 * fatal error jumps out to the clean-up that follows it. Results, error manager and codec structs
 * therefore live outside the lambdas.
 */
#include "support/reference_decoder.h"

#include <cstdlib>

#include "support/libjpeg_errors.h"

namespace xjpeg::testing {
namespace {

// A damaged header may ask for any size. This much can still be had in a 32-bit process.
constexpr uint64_t kMaxOutputBytes = 1 << 30;

void configure(jpeg_decompress_struct& info, const ReferenceOptions& options) {
  // In the order of ReferenceOutput, whose value is the index. The last entry is the file's own
  // space, so nothing is converted.
  const J_COLOR_SPACE spaces[] = {JCS_EXT_RGBA, JCS_RGB, JCS_GRAYSCALE, JCS_CMYK,
                                  info.jpeg_color_space};
  info.out_color_space = spaces[static_cast<int>(options.output)];
  info.scale_num = options.scale_eighths;
  info.scale_denom = 8;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  info.do_block_smoothing = FALSE;
  jpeg_calc_output_dimensions(&info);
}

bool read_pixels(jpeg_decompress_struct& info, Picture& picture) {
  // Checked before jpeg_start_decompress, from the dimensions that configure computed. The product
  // needs 64 bits: 65500 by 65500 with 4 components is 17,161,000,000 bytes.
  const uint64_t bytes = uint64_t{info.output_width} * info.output_height * info.output_components;
  if (bytes > kMaxOutputBytes) return false;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.channels = info.output_components;
  picture.pixels.resize(bytes);
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = picture.at(0, y);
    jpeg_read_scanlines(&info, &row, 1);
  }
  return jpeg_finish_decompress(&info);
}

}  // namespace

Reference reference_decode(std::span<const uint8_t> jpeg, const ReferenceOptions& options) {
  Reference result;
  LibjpegErrors errors;
  jpeg_decompress_struct info{};
  info.err = &errors;
  errors.attempt([&] {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    configure(info, options);
    result.ok = read_pixels(info, result);
  });
  jpeg_destroy_decompress(&info);
  // An error may come after some rows were decoded; the size stays, but the pixels go.
  if (!result.ok) result.pixels.clear();
  result.warnings = static_cast<int>(errors.num_warnings);
  result.message = errors.message();
  return result;
}

Transcoded reference_transcode(std::span<const uint8_t> jpeg, bool as_progressive) {
  LibjpegErrors errors;
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  in.err = out.err = &errors;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_create_decompress(&in);
  jpeg_create_compress(&out);
  const bool done = errors.attempt([&] {
    jpeg_mem_src(&in, jpeg.data(), jpeg.size());
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_copy_critical_parameters(&in, &out);
    // jpeg_copy_critical_parameters does not carry this over.
    out.restart_interval = in.restart_interval;
    if (as_progressive) jpeg_simple_progression(&out);
    jpeg_mem_dest(&out, &data, &size);
    jpeg_write_coefficients(&out, coefficients);
    // The coefficients are encoded only here, so `in`, which owns them, must still be alive.
    jpeg_finish_compress(&out);
  });
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  // Copies the bytes before the free below; jpeg_mem_dest allocated the buffer, and its caller has
  // to release it.
  Transcoded result{done ? Bytes(data, data + size) : Bytes{},
                    static_cast<int>(errors.num_warnings), errors.message()};
  std::free(data);
  return result;
}

}  // namespace xjpeg::testing
