// Whole decodes: in one step or two, of the picture or its thumbnail, stopped or not.
#include <algorithm>
#include <utility>

#include "decoder/state/jpeg_info.h"
#include "requests.h"
#include "support/jpeg_surgery.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

// The two runs read the file in different ways.
void decode_in_one_step(const Bytes& jpeg, Request request, bool thumbnail) {
  note("one step, thumbnail %d", thumbnail);
  Size fitted;
  const auto written = write_twice(request.bytes(), [&](uint8_t* out) {
    const Record record(jpeg, request.format,
                        request.option | (thumbnail ? XJPEG_OPTION_THUMBNAIL : 0),
                        std::exchange(request.input, InputKind::kMemory));
    if (HeaderInfo header; thumbnail && TOVEKDORV_Parser(record.get(), &header)) {
      record->sample_size = request.sample_size;
    }
    const int result =
        TOVEKDORV_DecodeJPEG(record.get(), out, request.size.width, request.size.height);
    fitted = fit_of(*record.get(), request.size).picture.size();
    return result == 1;
  });
  // A thumbnail is cropped to the sampled picture's size, which the record does not keep.
  const bool cropped = (request.option & XJPEG_OPTION_FIT_MASK) == XJPEG_FIT_CROP;
  if (!written || (thumbnail && cropped)) return;
  // A thumbnail that fails half way leaves its rows in the borders of the picture.
  const size_t claimed = buffer_bytes(request.format, fitted);
  expect(claimed > 0 && (thumbnail ? written->count >= claimed : written->count == claimed),
         "a 1 means that the fitted picture is written, and no border");
}

void decode_in_two_steps(const Bytes& jpeg, const Request& request, DecMode mode) {
  note("two steps, mode %d", mode);
  const Record record(jpeg, request.format, request.option, request.input);
  if (!TOVEKDORV_SkiaInitializeJPEG(record.get(), request.sample_size)) return;
  const Size size{record->out_width, record->out_height};
  const auto written = write_twice(buffer_bytes(request.format, size), [&](uint8_t* out) {
    TOVEKDORV_SetDecMode(record.get(), mode);
    expect(TOVEKDORV_SkiaInitializeJPEG(record.get(), request.sample_size), "a header reads twice");
    return TOVEKDORV_SkiaDecodeJPEG(record.get(), out, request.sample_size) == 1;
  });
  if (!written) return;
  // Half of the decoded rows; a resampler may still wait for the next one.
  constexpr int kRowsHeldBack = 8;
  const Size fitted{record->out_width, record->out_height};
  if (!size.holds(fitted) || (request.option & XJPEG_ROTATE_90)) return;
  const Size half{fitted.width, fitted.height / 2 - kRowsHeldBack};
  expect(written->count >= buffer_bytes(request.format, half), "a 1 means half a picture or more");
}

// A stream may be good for one pass only, and may not know its size.
void decode_awkward_stream(Choices& choices, const Bytes& jpeg, const Request& request) {
  MemoryStream stream(jpeg, {.max_read = choices.between(1, 256), .can_rewind = choices.one_in(2)});
  const int32_t told_size = choices.one_of(std::array{stream.size(), 0, stream.size() + 1});
  note("a stream said to have %d bytes, rewind %d", told_size, stream.rewind_callback() != nullptr);
  const DecOption option = request.option & ~DecOption{XJPEG_OPTION_EXIF_ORIENTATION};
  DecInfo* info =
      TOVEKDORV_CreateDecInfoWithStream(&stream, told_size, MemoryStream::read, MemoryStream::skip,
                                        stream.rewind_callback(), request.format, option);
  const Record plain(jpeg, request.format, option);
  const auto pixels = plain.into(request.size, [&](uint8_t* out) {
    return TOVEKDORV_DecodeJPEG(info, out, request.size.width, request.size.height);
  });
  TOVEKDORV_DestroyDecInfo(info);
  if (!pixels && told_size > stream.size()) return;  // its early end counts as a failed read
  expect(pixels == plain.decode(request.size), "any stream gives the picture that memory gives");
}

void stop_decode(const Bytes& jpeg, const Request& request, int checks, bool by_cancel) {
  static int checks_left;
  checks_left = checks;
  const Record record(jpeg, request.format, request.option | XJPEG_FIT_STRETCH, request.input);
  const DecCheckFn refuse = [](DecInfo*, uint32_t) -> uint32_t { return --checks_left >= 0; };
  const DecCheckFn cancel = [](DecInfo* info, uint32_t) -> uint32_t {
    if (--checks_left < 0) info->cancel = XJPEG_CANCELLED;
    return 1;
  };
  record->check_fn = by_cancel ? cancel : refuse;
  const auto stopped = record.decode(request.size);
  expect(by_cancel || checks_left >= 0 || !stopped, "a refused check fails the decode");
  record->check_fn = nullptr;
  const auto again = record.decode(request.size);
  expect(!stopped || stopped == again, "a cancel that comes too late changes nothing");
}

// The two decoders guess colour spaces differently, and ours leaves out scans that it finds odd.
bool is_plain_ycc(const Bytes& jpeg) {
  const Record record(jpeg, XJPEG_I444, XJPEG_OPTION_REGION_MAP);
  if (!TOVEKDORV_ScanHuffmanInfo(record.get())) return false;
  const JpegInfo& ji = *record->kept_jpeg_info;
  return (ji.frame.num_components == 1 || ji.frame.color_space == JpegColorSpace::kYcbcr) &&
         ji.scans.scan_count == std::ssize(find_markers(jpeg, 0xDA));
}

// Fill bytes may come before a marker, and so before the zero of a stuffed byte too: then 0xFF
// 0xFF 0x00 is one byte of data. libjpeg-turbo 2.1.5 takes the second 0xFF for data as well.
bool has_fill_before_stuffing(const Bytes& jpeg) {
  const auto is_fill = [](uint8_t first, uint8_t second) {
    return first == 0xFF && second == 0xFF;
  };
  for (auto at = jpeg.begin();;) {
    at = std::adjacent_find(at, jpeg.end(), is_fill);
    if (at == jpeg.end()) return false;
    at = std::find_if(at, jpeg.end(), [](uint8_t byte) { return byte != 0xFF; });
    if (at != jpeg.end() && *at == 0) return true;
  }
}

void compare_with_reference(const Bytes& jpeg) {
  if (has_fill_before_stuffing(jpeg)) return;
  const Reference reference = reference_decode(jpeg, {.output = ReferenceOutput::kComponents});
  if (!reference.ok || reference.warnings || !is_plain_ycc(jpeg)) return;
  const Record record(jpeg, XJPEG_I444, XJPEG_OPTION_ACCURATE_IDCT);
  const auto planes = record.decode({reference.width, reference.height});
  expect(planes.has_value(), "a sound file decodes");
  const size_t plane_bytes = planes->size() / 3, channels = reference.channels;
  for (size_t i = 0; i < reference.pixels.size(); ++i) {
    expect((*planes)[i % channels * plane_bytes + i / channels] == reference.pixels[i],
           "a sound file gives libjpeg-turbo's samples");
  }
}

}  // namespace

void fuzz(Choices& choices, const Bytes& jpeg) {
  enum Way { kPicture, kThumbnail, kTwoSteps, kStream, kStopped, kReference };
  constexpr Way kWays[] = {kPicture,  kPicture, kPicture, kThumbnail, kTwoSteps,
                           kTwoSteps, kStream,  kStopped, kReference};
  Way way = choices.one_of(kWays);
  // A large frame is worth its time only for its thumbnail, or for the modes of the two steps.
  if (way != kThumbnail && !affordable_frame(jpeg, kSmallFramePixels)) way = kTwoSteps;
  const auto frame = affordable_frame(jpeg, kLargeFramePixels);
  if (!frame) return;
  const Request request = pick_request(choices, *frame);
  switch (way) {
    case kPicture:
    case kThumbnail:
      return decode_in_one_step(jpeg, request, way == kThumbnail);
    case kTwoSteps:
      return decode_in_two_steps(jpeg, request, choices.between(0, XJPEG_MODE_EIGHTH));
    case kStream:
      return decode_awkward_stream(choices, jpeg, request);
    case kStopped: {
      const int checks = choices.between(0, 7);
      return stop_decode(jpeg, request, checks, choices.one_in(2));
    }
    case kReference:
      return compare_with_reference(jpeg);
  }
}

}  // namespace xjpeg::testing
