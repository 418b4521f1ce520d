#include "encoder/encode_support.h"

#include <algorithm>

#include "pixel/format.h"
#include "support/libjpeg_errors.h"
#include "support/picture.h"
#include "support/require.h"

namespace xjpeg::testing {
namespace {

// Each plane is a photograph of its own, which is all that an encoder can tell of it.
Bytes make_pixels(PixelFormat format, Size size, Content content) {
  const PlaneLayout layout = plane_layout(format, size);
  if (content == Content::kNoise) return make_noise(layout.bytes());
  Bytes bytes;
  for (int i = 0; i < layout.count; ++i) {
    const Plane& plane = layout.planes[i];
    int channels = is_rgb(format) ? rgb_pixel_bytes(format) : 1;
    if (format == XJPEG_YUYV || (is_semi_planar(format) && i == 1)) channels = 2;
    const Picture photo = make_photo(plane.stride / channels, plane.rows, channels, i + 1);
    bytes.insert(bytes.end(), photo.pixels.begin(), photo.pixels.end());
  }
  return bytes;
}

// Calls visit(marker, offset of the segment, its length with the marker) up to and with SOS.
template <class Visit>
void walk_header(const Bytes& jpeg, Visit visit) {
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    const size_t length = 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    require(jpeg[at] == 0xFF && at + length <= jpeg.size(), "a segment's length is wrong");
    visit(jpeg[at + 1], at, length);
    if (jpeg[at + 1] == 0xDA) return;
    at += length;
  }
}

}  // namespace

Input::Input(PixelFormat format, Size size, Content content)
    : pixels(make_pixels(format, size, content)) {
  raw.width = size.width;
  raw.height = size.height;
  raw.format = format;
  raw.pixels = pixels.data();
}

std::string Input::name() const {
  return "format " + std::to_string(raw.format) + ", " + std::to_string(raw.width) + " x " +
         std::to_string(raw.height);
}

Bytes encode(const RawInfo& raw, int quality) {
  Output out(4096);
  return zem_enc_jpeg_to_buffer(&raw, &out.data, &out.size, quality) ? out.bytes() : Bytes{};
}

RawInfo progressive(RawInfo raw) {
  raw.progressive = 1;
  return raw;
}

enc::Encoder make_record(const RawInfo& raw, int quality) {
  const SinkDesc sink{XJPEG_SINK_FILE, nullptr, nullptr, 0};
  const EncOption option{quality, nullptr, 0};
  enc::Encoder je(enc::__zem_jpeg_enc_initiaize(&raw, &sink, &option, nullptr));
  require(je != nullptr, "no encoder record");
  return je;
}

std::vector<Bytes> segments(const Bytes& jpeg, uint8_t marker) {
  std::vector<Bytes> found;
  walk_header(jpeg, [&](uint8_t code, size_t at, size_t length) {
    if (code == marker) found.emplace_back(jpeg.begin() + at + 4, jpeg.begin() + at + length);
  });
  return found;
}

Bytes from_tables_on(const Bytes& jpeg) {
  size_t first = jpeg.size();
  walk_header(jpeg, [&](uint8_t code, size_t at, size_t) {
    if (code == 0xDB) first = std::min(first, at);
  });
  return {jpeg.begin() + first, jpeg.end()};
}

Bytes reference_transcode(const Bytes& jpeg, bool as_progressive) {
  LibjpegErrors errors;
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  in.err = out.err = &errors;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool done = errors.attempt([&] {
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, jpeg.data(), jpeg.size());
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_copy_critical_parameters(&in, &out);
    out.restart_interval = in.restart_interval;
    if (as_progressive) jpeg_simple_progression(&out);
    jpeg_mem_dest(&out, &data, &size);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
  });
  require(done && errors.num_warnings == 0, errors.message());
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  const Bytes transcoded(data, data + size);
  std::free(data);
  return transcoded;
}

}  // namespace xjpeg::testing
