// The threaded decoders against the plain one. Small files reach the band and region forms. The
// pool and the chunk scanners want large ones, so the payload may instead patch a prepared file.
#include <algorithm>

#include "requests.h"

namespace xjpeg::testing {
namespace {

constexpr int kMostPixels = 620'000;

// Noise at the best quality packs the most data into the fewest pixels: the first two are just
// above the 1.5 MiB at which every use of chunks begins, and the third above 768 KiB.
constexpr int kPreparedFiles = 4;
const Bytes& prepared_file(int index) {
  static const JpegOptions kOptions[kPreparedFiles] = {
      {.width = 620, .height = 643},
      {.width = 777, .height = 750, .sampling = k422},
      {.width = 530, .height = 1000, .color = FixtureColor::kGray},
      {.width = 515, .height = 770, .sampling = k420, .restart_rows = 1}};
  static Bytes files[kPreparedFiles];
  if (files[index].empty()) {
    JpegOptions options = kOptions[index];
    options.quality = 100;
    const int channels = options.color == FixtureColor::kGray ? 1 : 3;
    files[index] = make_jpeg({options.width, options.height, channels,
                              make_noise(size_t{1} * options.width * options.height * channels)},
                             options);
  }
  return files[index];
}

// Copies a few pieces of the payload over the file, and may cut it short.
Bytes patched(Choices& choices, Bytes file, std::span<const uint8_t> payload) {
  const int last = static_cast<int>(file.size()) - 1;
  for (int patches = choices.between(0, 3); patches > 0; --patches) {
    const size_t at = choices.between(0, last);
    const size_t length = choices.between(1, 64);
    const auto piece = payload.last(std::min({length, payload.size(), file.size() - at}));
    std::ranges::copy(piece, file.data() + at);
    payload = payload.first(payload.size() - piece.size());
  }
  if (choices.one_in(8)) file.resize(file.size() - choices.between(0, last / 64));
  return file;
}

// A stream has one position, so its decode is on one thread whatever the file.
void compare_pictures(Choices& choices, const Bytes& jpeg, const Request& request, Size frame) {
  constexpr decltype(&TOVEKDORV_PDecodeJPEG) kForms[] = {
      TOVEKDORV_PDecodeJPEG, TOVEKDORV_PDecodeJPEG, TOVEKDORV_PDecodeJPEG_RST,
      TOVEKDORV_PDecodeJPEG_No_RST};
  const auto form = request.format == XJPEG_GRAY8 ? kForms[0] : choices.one_of(kForms);
  const int sample_size = choices.one_in(4) ? choices.between(1, 9) : request.sample_size;
  note("form %td, told sample size %d", std::ranges::find(kForms, form) - kForms, sample_size);
  const Size size = request.size;
  const Record record(jpeg, request.format, request.option, request.input);
  // The quick walk of the header refuses a few odd files that the plain decode takes.
  if (HeaderInfo header; !TOVEKDORV_JpgParser(record.get(), &header)) return;
  const auto threaded = record.into(size, [&](uint8_t* out) {
    return form(record.get(), out, size.width, size.height, sample_size);
  });
  const auto plain = Record(jpeg, request.format, request.option, InputKind::kStream).decode(size);
  // At 1/8 and below, a large file in memory or at a path takes its DC terms from the chunk
  // scanners' records, which take any term, where the plain loop fails on one that only damage
  // makes, or leaves its MCU flat near the bottom. A size within an eighth of the frame's is the
  // widest that such a decode gives.
  const bool eighth = size.width * 8 <= frame.width + 7 && size.height * 8 <= frame.height + 7;
  if (eighth && threaded != plain) return;
  expect(threaded.has_value() == plain.has_value(), "threads do not change a decode's result");
  expect(threaded == plain, "threads change no byte of a picture");
}

void compare_regions(Choices& choices, const Bytes& jpeg, const Request& request) {
  if (request.format == XJPEG_GRAY8 || request.format == XJPEG_YUYV) return;
  const bool mapped = !choices.one_in(4);
  const Record record(jpeg, request.format, request.option | (mapped ? XJPEG_OPTION_REGION_MAP : 0),
                      request.input);
  TOVEKDORV_ScanHuffmanInfo(record.get());
  const bool halves = choices.one_in(2);
  note("region, mapped %d, in halves %d", mapped, halves);
  const Size size = request.size;
  const Rect r = pick_rectangle(choices, size);
  const auto threaded = record.into(r.size(), [&](uint8_t* out) {
    return (halves ? TOVEKDORV_PDecodeRegion : TOVEKDORV_P2DecodeRegion)(
        record.get(), out, size.width, size.height, r.x, r.y, r.width, r.height,
        request.sample_size);
  });
  const auto plain = record.decode_region(size, r, request.sample_size);
  expect(threaded.has_value() == plain.has_value(), "threads do not change a region's result");
  expect(threaded == plain, "threads change no byte of a region");
}

}  // namespace

void fuzz(Choices& choices, const Bytes& payload) {
  const Bytes jpeg =
      choices.one_in(32)
          ? patched(choices, prepared_file(choices.between(0, kPreparedFiles - 1)), payload)
          : payload;
  const auto frame = affordable_frame(jpeg, kMostPixels);
  if (!frame) return;
  Request request = pick_request(choices, *frame);
  if (request.input != InputKind::kPath) request.input = InputKind::kMemory;
  if (choices.one_in(3)) {
    compare_regions(choices, jpeg, request);
  } else {
    compare_pictures(choices, jpeg, request, *frame);
  }
}

}  // namespace xjpeg::testing
