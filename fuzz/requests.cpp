/*
 * Turns the fuzzer's choices into decode requests and works out where the decoded pixels should
 * land. A target first asks for an affordable frame, which scans the raw bytes for large frames
 * before any decoder call sees them. That frame then shapes the request: mostly a size near the
 * frame divided by the sample size, sometimes one unrelated to it. After a decode, the record's
 * output size and fit option give the canvas and the picture in it, which lets a rectangle be
 * compared with the whole.
 */
#include "requests.h"

#include <algorithm>
#include <cstring>

#include "decoder/state/jpeg_info.h"
#include "platform/arithmetic.h"

namespace xjpeg::testing {
namespace {

// Bounds the one request in three whose size has nothing to do with the frame.
constexpr Size kLargestFreeSize{200, 200};

// Looks at every byte rather than at the segments, which a parser could be tricked about.
int64_t largest_frame_pixels(const Bytes& jpeg) {
  constexpr int kHeaderBytes = 9;  // marker, length, precision, height, width
  constexpr int kMcuSide = 16;
  int64_t most = 0;
  for (size_t at = 0; at + kHeaderBytes <= jpeg.size(); ++at) {
    // Searches only where a full header still fits. With 20 bytes the last start is 11, so
    // found[8] is byte 19.
    const auto* found = static_cast<const uint8_t*>(
        std::memchr(&jpeg[at], 0xFF, jpeg.size() - kHeaderBytes + 1 - at));
    if (!found) break;
    at = found - jpeg.data();
    // Baseline, extended and progressive frames of 8 bits. Data that merely looks like a header
    // counts too, which can only raise the result.
    if (found[1] < 0xC0 || found[1] > 0xC2 || found[4] != 8) continue;
    const auto side = [&](int i) { return round_up(found[i] << 8 | found[i + 1], kMcuSide); };
    // Needs 64 bits: two sides of 65535 round up to 65536 each, and their product is 2^32.
    most = std::max(most, int64_t{side(5)} * side(7));
  }
  return most;
}

DecOption pick_option(Choices& choices) {
  // Stretching is listed twice, so it comes up in two cases of six.
  constexpr DecOption kFits[] = {XJPEG_FIT_STRETCH,  XJPEG_FIT_CENTER, XJPEG_FIT_TIGHT,
                                 XJPEG_FIT_TOP_LEFT, XJPEG_FIT_CROP,   XJPEG_FIT_STRETCH};
  DecOption option = choices.one_of(kFits);
  if (choices.one_in(4)) option |= XJPEG_ROTATE_90 * choices.between(1, 3);
  for (const DecOption flag : {XJPEG_OPTION_EXIF_ORIENTATION, XJPEG_OPTION_CHROMA_RANGE_TABLE,
                               XJPEG_OPTION_AC_SKIP_TABLES, XJPEG_OPTION_ACCURATE_IDCT}) {
    if (choices.one_in(4)) option |= flag;
  }
  return option;
}

}  // namespace

std::optional<Size> affordable_frame(const Bytes& jpeg, int most_pixels) {
  // With no frame header found the count is 0, so such a file passes on to the made-up size.
  if (jpeg.empty() || largest_frame_pixels(jpeg) > most_pixels) return {};
  const Record record(jpeg);
  TOVEKDORV_SkiaInitializeJPEG(record.get(), 1);
  const Size frame{record->image_width, record->image_height};
  return frame.empty() ? Size{32, 32} : frame;
}

// Also false when the header cannot be read, so a caller must not take false as proof of a factor
// of 4.
bool has_mappable_sampling(const Bytes& jpeg) {
  const Record record(jpeg);
  if (!TOVEKDORV_SkiaInitializeJPEG(record.get(), 1)) return false;
  const Frame& frame = record->kept_jpeg_info->frame;
  return std::max(frame.max_h_samp, frame.max_v_samp) <= 3;
}

Request pick_request(Choices& choices, Size frame) {
  // Files on disk are slow to make, and read like streams.
  using enum InputKind;
  constexpr InputKind kInputs[] = {kMemory, kMemory, kMemory, kMemory, kMemory,
                                   kStream, kStream, kPath,   kFile};
  constexpr int kSampleSizes[] = {1, 1, 1, 2, 2, 3, 4, 4, 5, 8, 8, 16, 32, 64};
  Request request{.format = choices.one_of(kOutputFormats),
                  .option = pick_option(choices),
                  .input = choices.one_of(kInputs),
                  .size = choices.size_within(kLargestFreeSize),
                  .sample_size = choices.one_of(kSampleSizes)};
  // Lets the division round down, up or between: 100 at sample size 8 gives 12 with 0 added and 13
  // with 7.
  const int rounding = choices.between(0, request.sample_size - 1);
  if (!choices.one_in(3)) {
    request.size = {std::max(1, (frame.width + rounding) / request.sample_size),
                    std::max(1, (frame.height + rounding) / request.sample_size)};
    // The size asked for is that of the turned picture, as fit_of() also assumes, so a quarter
    // turn swaps the sides. Other formats keep theirs.
    if (is_rgb(request.format) && (request.option & XJPEG_ROTATE_90)) {
      request.size = request.size.transposed();
    }
  }
  note("%dx%d to %dx%d, sample size %d, format %d, option %#x, input kind %d", frame.width,
       frame.height, request.size.width, request.size.height, request.sample_size, request.format,
       request.option, static_cast<int>(request.input));
  return request;
}

// Needs a picture of at least 1x1. For a width of 10, x is 0 to 9 and the rectangle ends inside;
// with `beyond` at 3, x reaches 12, where the width is still 1 to 4.
Rect pick_rectangle(Choices& choices, Size picture) {
  const int beyond = choices.one_in(4) ? 3 : 0;
  Rect rect{choices.between(0, picture.width - 1 + beyond),
            choices.between(0, picture.height - 1 + beyond)};
  rect.width = choices.between(1, std::max(1, picture.width - rect.x) + beyond);
  rect.height = choices.between(1, std::max(1, picture.height - rect.y) + beyond);
  note("rectangle %dx%d+%d+%d", rect.width, rect.height, rect.x, rect.y);
  return rect;
}

Fit fit_of(const DecInfo& info, Size size) {
  Size fitted{info.out_width, info.out_height};
  if (is_rgb(info.out_format) && (info.option & XJPEG_ROTATE_90)) fitted = fitted.transposed();
  // Clipped to the target, since a cropping fit can give a picture larger than it.
  Rect picture{0, 0, std::min(fitted.width, size.width), std::min(fitted.height, size.height)};
  const DecOption fit = info.option & XJPEG_OPTION_FIT_MASK;
  // A tight fit has no margins, so the canvas shrinks to the picture.
  if (fit == XJPEG_FIT_TIGHT) return {picture.size(), picture};
  if (fit != XJPEG_FIT_TOP_LEFT) {
    // Halves round down, so an odd margin leaves its extra pixel at the right or bottom: 50 in 101
    // begins at 25.
    picture.x = (size.width - picture.width) / 2;
    picture.y = (size.height - picture.height) / 2;
  }
  return {size, picture};
}

std::optional<Whole> decode_whole(const Record& record, Size size) {
  // The decode must come first, because fit_of() reads the output size it leaves on the record.
  std::optional<Bytes> pixels = record.decode(size);
  if (!pixels) return {};
  return Whole{std::move(*pixels), fit_of(*record.get(), size)};
}

}  // namespace xjpeg::testing
