/*
 * Builds pixel input for the encoder, runs the encoder on it and takes the resulting JPEG apart
 * for comparison. An Input owns its pixels and its raw only points at them, so raw is good only
 * while the Input lives. The two functions that look into a file share walk_header, which stops at
 * the first scan, so they see nothing of later segments. A failed encode gives empty bytes,
 * whereas a broken segment or an unsound transcode stops at require.
 */
#include "encoder/encode_support.h"

#include <algorithm>

#include "pixel/format.h"
#include "support/picture.h"
#include "support/reference_decoder.h"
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
    // The width is counted in pixels of the plane, so that rows fill the stride: a stride of 64
    // with 2 channels takes a photo 32 wide.
    const Picture photo = make_photo(plane.stride / channels, plane.rows, channels, i + 1);
    bytes.insert(bytes.end(), photo.pixels.begin(), photo.pixels.end());
  }
  return bytes;
}

// Calls visit(marker, offset of the segment, its length with the marker) up to and with SOS.
template <class Visit>
void walk_header(const Bytes& jpeg, Visit visit) {
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    // The stored length is big-endian and counts its own two bytes but not the marker: 00 43 is
    // 67, so the segment takes 69.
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
  // The encoder gets the addresses of both fields and may change them; Output frees whatever data
  // holds afterwards.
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
  // Stays at the end if there is no DQT segment, which makes the result empty.
  size_t first = jpeg.size();
  walk_header(jpeg, [&](uint8_t code, size_t at, size_t) {
    if (code == 0xDB) first = std::min(first, at);
  });
  return {jpeg.begin() + first, jpeg.end()};
}

Bytes sound_transcode(const Bytes& jpeg, bool as_progressive) {
  const Transcoded transcoded = reference_transcode(jpeg, as_progressive);
  require(!transcoded.jpeg.empty() && transcoded.warnings == 0, transcoded.message.c_str());
  return transcoded.jpeg;
}

}  // namespace xjpeg::testing
