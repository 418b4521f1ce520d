// Rectangles, with a region map and without, against the whole decode.
#include <algorithm>

#include "decoder/state/jpeg_info.h"
#include "requests.h"
#include "watched_heap.h"

namespace xjpeg::testing {
namespace {

constexpr int kRectangles = 2;

// All of an RGB picture is compared, and the luma plane of the others: a rectangle pairs its own
// pixels for chroma.
void expect_crop(const std::optional<Written>& part, Rect rect, const Whole& whole,
                 PixelFormat format, bool may_refuse) {
  const Rect picture = whole.fit.picture;
  const Size inside{std::min(rect.width, picture.width - rect.x),
                    std::min(rect.height, picture.height - rect.y)};
  expect(part.has_value() != inside.empty() || (may_refuse && !part),
         "a rectangle decodes if it begins in the picture");
  if (!part) return;
  expect(part->count == buffer_bytes(format, inside), "a 1 means that the rectangle is written");
  if (format == XJPEG_YUYV) return;
  const int bytes = std::max(1, rgb_pixel_bytes(format));
  expect(crop(part->bytes, rect.width, bytes, {0, 0, inside.width, inside.height}) ==
             crop(whole.pixels, whole.fit.canvas.width, bytes,
                  {picture.x + rect.x, picture.y + rect.y, inside.width, inside.height}),
         "a rectangle is the crop of the whole decode");
}

void try_rectangles(Choices& choices, const Request& request, const std::optional<Whole>& whole,
                    const std::function<int(uint8_t*, Rect)>& decode, bool may_refuse = false) {
  for (int i = 0; i < kRectangles; ++i) {
    const Rect rect = pick_rectangle(choices, whole ? whole->fit.picture.size() : request.size);
    const auto part = write_twice(buffer_bytes(request.format, rect.size()),
                                  [&](uint8_t* out) { return decode(out, rect) == 1; });
    if (whole) expect_crop(part, rect, *whole, request.format, may_refuse);
  }
}

// A progressive frame gives no rectangle at 1/8 and below, where its decode begins with a scan of
// DC terms alone; a decode whose eighth covers one side of the target may be at such a scale.
bool may_refuse_rectangles(const Bytes& jpeg, const DecInfo& decoded) {
  HeaderInfo header{};
  if (!TOVEKDORV_Parser(Record(jpeg).get(), &header) || !header.progressive) return false;
  constexpr int kEighth = 8;
  return divide_nearest(decoded.image_width, kEighth) >= decoded.out_width ||
         divide_nearest(decoded.image_height, kEighth) >= decoded.out_height;
}

void without_map(Choices& choices, const Bytes& jpeg, const Request& request) {
  Record record(jpeg, request.format, request.option, request.input);
  const auto whole = decode_whole(record, request.size);
  const bool may_refuse = may_refuse_rectangles(jpeg, *record.get());
  try_rectangles(
      choices, request, whole,
      [&](uint8_t* out, Rect r) {
        record.select(r);
        return TOVEKDORV_DecodeJPEG(record.get(), out, request.size.width, request.size.height);
      },
      may_refuse);
}

// Regions have scales of their own below 1/8, and for a progressive frame a kernel at 1/2.
bool has_plain_kernels(const DecInfo& info) {
  const Frame& frame = info.kept_jpeg_info->frame;
  const auto covers = [&](int divisor) {
    return divide_nearest(frame.size.width, divisor) >= info.out_width &&
           divide_nearest(frame.size.height, divisor) >= info.out_height;
  };
  const auto nearly_covers = [&](int divisor) {
    return divide_nearest(frame.size.width, divisor) >= info.out_width ||
           divide_nearest(frame.size.height, divisor) >= info.out_height;
  };
  return info.dec_mode == XJPEG_MODE_DEFAULT && !nearly_covers(16) &&
         !(frame.progressive() && nearly_covers(2) && !covers(4));
}

void with_map(Choices& choices, const Bytes& jpeg, Size frame, const Request& request) {
  const DecOption option = request.option & ~DecOption{XJPEG_OPTION_EXIF_ORIENTATION};
  const InputKind input = request.input == InputKind::kPath ? request.input : InputKind::kMemory;
  const Record record(jpeg, request.format, option | XJPEG_OPTION_REGION_MAP, input);
  if (!TOVEKDORV_ScanHuffmanInfo(record.get())) {
    const bool decodes = Record(jpeg, XJPEG_GRAY8).decode(frame).has_value();
    return expect(!decodes || !has_mappable_sampling(jpeg), "what decodes at full size has a map");
  }
  const DecMode mode = choices.one_in(3) ? choices.between(1, XJPEG_MODE_EIGHTH) : 0;
  note("with a map, mode %d", mode);
  TOVEKDORV_SetDecMode(record.get(), mode);

  const Size size = request.size;
  const auto whole = decode_whole(record, size);
  if (whole && has_plain_kernels(*record.get())) {
    const auto plain = Record(jpeg, request.format, option).decode(size);
    expect(!plain || plain == whole->pixels, "a map changes no pixel");
  }
  try_rectangles(choices, request, whole, [&](uint8_t* out, Rect r) {
    DecInfo* child = TOVEKDORV_CreateRegionDecoderInstance(record.get(), r.x, r.y, r.width,
                                                           r.height, request.sample_size);
    TOVEKDORV_SetDecMode(child, mode);
    const int result = TOVEKDORV_DecodeRegionBase(child, out, size.width, size.height);
    TOVEKDORV_DestroyDecInfo(child);
    return result;
  });
}

// A frame too large to decode still has its header read and its map built, which must cost memory
// in proportion to the file and not to the frame. Time follows the frame, so it stops at the size
// of a camera's photos, where a map of an entry for every MCU of thirty scans would take 300 MB.
void map_alone(const Bytes& jpeg) {
  constexpr int64_t kMostPixels = 40'000'000;
  constexpr size_t kBaseBytes = 64 << 20;  // rows of coefficients and the index of every map
  constexpr size_t kBytesPerInputByte = 8;
  const Record record(jpeg, XJPEG_GRAY8, XJPEG_OPTION_REGION_MAP);
  HeaderInfo header;
  if (!TOVEKDORV_Parser(record.get(), &header) ||
      int64_t{record->image_width} * record->image_height > kMostPixels) {
    return;
  }
  note("a map alone of a %dx%d frame", record->image_width, record->image_height);
  const HeapLimit limit(kBaseBytes + kBytesPerInputByte * jpeg.size());
  TOVEKDORV_ScanHuffmanInfo(record.get());
}

}  // namespace

void fuzz(Choices& choices, const Bytes& jpeg) {
  const auto frame = affordable_frame(jpeg, kSmallFramePixels);
  if (!frame) return map_alone(jpeg);
  const Request request = pick_request(choices, *frame);
  if (choices.one_in(2)) return with_map(choices, jpeg, *frame, request);
  without_map(choices, jpeg, request);
}

}  // namespace xjpeg::testing
