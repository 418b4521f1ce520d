// The four places where a thumbnail may be, and the walk that visits them.
#include "decoder/frontend/thumbnail_locator.h"

#include "decoder/frontend/segment_payload.h"
#include "decoder/frontend/thumbnail_tags.h"
#include "decoder/frontend/tiff.h"
#include "platform/arithmetic.h"

namespace xjpeg {
namespace {

constexpr uint32_t kPhotometricRgb = 2;
constexpr uint32_t kRgbBytes = 3;

// Each reader below takes a segment's payload, which lies at input offset `start`, adds what it
// learns to `thumbnail` and returns whether that is to be reported.

void mark_raw(ThumbnailInfo& thumbnail) {
  thumbnail.compression = XJPEG_THUMBNAIL_RAW;
  thumbnail.photometric = kPhotometricRgb;
}

// Identifier, version, units, two densities, the thumbnail's two sides and its RGB pixels.
bool read_jfif(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail) {
  constexpr uint32_t kSidesAt = 12;
  constexpr uint32_t kPixelsAt = 14;
  if (payload.size() < kPixelsAt) return false;
  thumbnail.found = 0;
  thumbnail.width = payload[kSidesAt];
  thumbnail.height = payload[kSidesAt + 1];
  if (thumbnail.width == 0 || thumbnail.height == 0) return false;

  thumbnail.length = static_cast<uint32_t>(payload.size()) - kPixelsAt;
  if (thumbnail.length == kRgbBytes * thumbnail.width * thumbnail.height) {
    thumbnail.found = 1;
    thumbnail.offset = start + kPixelsAt;
    mark_raw(thumbnail);
  }
  return true;
}

// Identifier, extension code, and then a JPEG stream or two sides and the pixels.
bool read_jfxx(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail) {
  enum : uint8_t { kJpeg = 0x10, kPalette = 0x11, kRgb = 0x13 };
  constexpr uint32_t kDataAt = 6;
  constexpr uint32_t kSidesBytes = 2;
  constexpr uint32_t kPaletteBytes = 256 * kRgbBytes;
  if (payload.size() < kDataAt) return false;
  const uint8_t code = payload[kDataAt - 1];
  const ByteSpan data = payload.subspan(kDataAt);
  thumbnail.found = 1;
  thumbnail.offset = start + kDataAt;
  thumbnail.length = static_cast<uint32_t>(data.size());

  if (code == kJpeg) thumbnail.compression = XJPEG_THUMBNAIL_JPEG;
  if (code == kPalette || code == kRgb) {
    const bool has_sides = data.size() >= kSidesBytes;
    thumbnail.width = has_sides ? data[0] : 0;
    thumbnail.height = has_sides ? data[1] : 0;
    const uint32_t pixels = thumbnail.width * thumbnail.height;
    const uint32_t bytes = code == kRgb ? kRgbBytes * pixels : kPaletteBytes + pixels;
    thumbnail.found = data.size() == kSidesBytes + bytes;
    mark_raw(thumbnail);
  }
  return true;
}

bool read_app0(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail) {
  using namespace std::string_view_literals;
  if (starts_with(payload, "JFIF\0"sv)) return read_jfif(payload, start, thumbnail);
  return starts_with(payload, "JFXX\0"sv) && read_jfxx(payload, start, thumbnail);
}

// More lenient than the Exif reader: any type and count will do for a tag.
bool read_exif(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail) {
  const auto block = tiff::Block::open(payload.subspan(kExifIdentifier.size()));
  if (!block) return false;
  const auto pass_over = [](const tiff::Entry&) { return true; };
  const uint32_t ifd1 = tiff::walk_ifd(*block, block->first_ifd(), pass_over).value_or(0);
  if (ifd1 == 0) return false;

  uint32_t value = 0;  // an entry too wide for its value field repeats the one before
  const auto apply = [&](const tiff::Entry& entry) {
    const uint32_t unit = tiff::type_size(entry.type());
    if (unit == 0) return false;
    if (unit <= sizeof value) value = entry.first_value();
    apply_thumbnail_tag(thumbnail, entry.tag(), value, start + kExifIdentifier.size());
    return true;
  };
  if (!tiff::walk_ifd(*block, ifd1, apply) || !has_extent(thumbnail)) return false;
  thumbnail.found = 1;
  return true;
}

// The data of a thumbnail resource, at `at`: format, width, height, row bytes, total size and
// compressed size in 32 bits, depth and planes in 16, then the picture.
bool read_thumbnail_resource(const tiff::Block& resources, uint32_t at, uint32_t start,
                             ThumbnailInfo& thumbnail) {
  enum : uint32_t { kFormatAt = 0, kWidthAt = 4, kHeightAt = 8, kLengthAt = 20, kPictureAt = 28 };
  if (!resources.holds(at, kPictureAt)) return false;
  thumbnail.compression = XJPEG_THUMBNAIL_PHOTOSHOP_JPEG;
  if (resources.u32(at + kFormatAt) == 0) mark_raw(thumbnail);
  thumbnail.width = resources.u32(at + kWidthAt);
  thumbnail.height = resources.u32(at + kHeightAt);
  thumbnail.length = resources.u32(at + kLengthAt);
  thumbnail.offset = start + at + kPictureAt;
  thumbnail.found = has_extent(thumbnail);
  return true;
}

// An identifier, then resources: "8BIM", a 16-bit kind, a counted name, a 32-bit size and the data.
// Name and data are each padded to an even length, and numbers are big-endian.
bool read_photoshop(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail) {
  enum : uint32_t { kIdentifierBytes = 14, kKindAt = 4, kNameAt = 6, kSizeBytes = 4 };
  constexpr uint16_t kThumbnailResource = 0x040C;
  const tiff::Block resources{payload, /*little_endian=*/false};

  uint64_t next = kIdentifierBytes;
  while (resources.holds(next, kNameAt + 1)) {
    const auto at = static_cast<uint32_t>(next);
    const uint32_t size_at = at + kNameAt + round_up(1u + payload[at + kNameAt], 2);
    if (!starts_with(payload.subspan(at), "8BIM") || !resources.holds(size_at, kSizeBytes)) break;
    const uint32_t data_at = size_at + kSizeBytes;
    if (resources.u16(at + kKindAt) == kThumbnailResource) {
      return read_thumbnail_resource(resources, data_at, start, thumbnail);
    }
    next = data_at + round_up(uint64_t{resources.u32(size_at)}, 2);
  }
  return false;
}

class ThumbnailSearch {
 public:
  ThumbnailSearch(SourceReader& reader, FileHeader& out)
      : reader_(reader), out_(out), draft_(out.thumbnail) {}

  Walk operator()(const Segment& segment) {
    switch (segment.code) {
      case marker::kApp0:
        return examine(segment, read_app0);
      case marker::kApp1:
        return examine(segment, is_exif_segment(reader_, segment) ? read_exif : nullptr);
      case marker::kApp13:
        return examine(segment, draft_.found ? nullptr : read_photoshop);
      default:
        return go_on_if(!marker::is_frame(segment.code) ||
                        read_frame_size(reader_, segment, out_.frame.size));
    }
  }

 private:
  using PayloadReader = bool (*)(ByteSpan payload, uint32_t start, ThumbnailInfo& thumbnail);

  // Without a `read` the payload is of no interest and stays unread.
  Walk examine(const Segment& segment, PayloadReader read) {
    if (!ends_before_input(reader_, segment)) return Walk::kFailed;
    if (!read) return Walk::kGoOn;
    SegmentPayload payload;
    if (!payload.load(reader_, segment)) return Walk::kFailed;
    if (read(payload.bytes(), segment.start, draft_)) out_.thumbnail = draft_;
    return Walk::kGoOn;
  }

  SourceReader& reader_;
  FileHeader& out_;
  ThumbnailInfo draft_;  // carries over from one segment to the next, reported or not
};

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

DecodeStatus DORVJ_ParseFileHeader(SourceReader* reader, uint32_t mode, FileHeader* out) {
  return ok_if(begin_walk(*reader, mode) &&
               walk_segments(*reader, marker::kSos, ThumbnailSearch(*reader, *out)));
}
