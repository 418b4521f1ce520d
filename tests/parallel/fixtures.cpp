/*
 * Builds noise pictures as JPEG files, damages them at a chosen place in the scan, and sets up
 * decodes that tests can drive by hand. The shared files are each encoded on first use and then
 * kept, so tests change copies of them. A Pass follows the steps of opening the image,
 * initializing and keeping all scans, and then owns the input that it reads.
 */
#include "parallel/fixtures.h"

#include <algorithm>

#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/control/setup/scan_list.h"
#include "support/fault_injection.h"
#include "support/require.h"

namespace xjpeg::testing {
namespace {

// Measures from the first start-of-scan marker to the end of the file. With 10000 bytes and the
// marker at 2000, a fraction of 0.25 leaves 6000 bytes behind the place and gives 4000.
size_t place_in_scan(const Bytes& jpeg, double fraction) {
  const Bytes sos{0xFF, 0xDA};
  // Not std::ranges::search, which Clang 14 cannot compile with GCC 12's library, and so not lint.
  const auto scan = static_cast<double>(
      jpeg.end() - std::search(jpeg.begin(), jpeg.end(), sos.begin(), sos.end()));
  return jpeg.size() - static_cast<size_t>((1 - fraction) * scan);
}

}  // namespace

Bytes noise_file(JpegOptions options, Size size) {
  const int channels = options.color == FixtureColor::kGray ? 1 : 3;
  return make_jpeg(
      Picture{size.width, size.height, channels, make_noise(size.width * size.height * channels)},
      options);
}

Bytes padded_file(JpegOptions options, Size size) {
  constexpr int kComment = 0xFE;
  // Twenty segments of 64000 bytes add 1.28 million bytes. One segment cannot hold them, since its
  // length field has 16 bits.
  options.segments.assign(20, {kComment, Bytes(64000)});
  return noise_file(options, size);
}

const Bytes& plain_file() {
  static const Bytes jpeg = noise_file({.sampling = k420, .quality = 10});
  return jpeg;
}

const Bytes& restart_file() {
  static const Bytes jpeg = noise_file({.sampling = k420, .quality = 10, .restart_interval = 2});
  return jpeg;
}

const Bytes& large_file() {
  static const Bytes jpeg = padded_file({.sampling = k420, .quality = 95});
  return jpeg;
}

Bytes overwritten(Bytes jpeg, double fraction, const Bytes& bytes) {
  // Writes over the old bytes and keeps the file's length, so the new ones must fit in front of
  // its end.
  std::ranges::copy(bytes, &jpeg[place_in_scan(jpeg, fraction)]);
  return jpeg;
}

Bytes truncated(Bytes jpeg, double fraction) {
  jpeg.resize(place_in_scan(jpeg, fraction));
  return jpeg;
}

std::optional<Bytes> decode_in_parallel(const Record& record, Size size, int sample_size) {
  // For a rectangle the buffer has the rectangle's size, but the call below still gets that of the
  // whole scaled picture.
  const Size buffer = record->partial ? Size{record->rect_w, record->rect_h} : size;
  return record.into(buffer, [&](uint8_t* out) {
    return TOVEKDORV_PDecodeJPEG(record.get(), out, size.width, size.height, sample_size);
  });
}

int count_threads(const std::function<void()>& attempt) {
  return for_each_fault(Resource::kThreads, [&](const InjectedFault&) { attempt(); });
}

Pass::Pass(const Record& record, Size size, uint8_t* out)
    : buffer_(buffer_bytes(record->out_format, size)) {
  Owned<DecodeInput> input = open_image(*record.get());
  DecodeParam param{
      .out = out ? out : buffer_.data(), .out_width = size.width, .out_height = size.height};
  ji_.reset(DORVJ_Initialize(record.get(), &input->reader, &param));
  require(ji_ && keep_all_scans(*ji_), "cannot set the pass up");
  // The reader lives in the input, so the pass must hold on to it after this constructor returns.
  ji_->own_input = std::move(input);
}

}  // namespace xjpeg::testing
