/*
 * Opens a JPEG through one of the library's four input routes, decodes it into guarded buffers and
 * supplies the table of file kinds that tests loop over. The constructor stores the input in a
 * member and creates `info_` on it, and the destructor gives both back. decode() and
 * decode_region() wrap a library call and leave the buffer, the check of the result and the copy
 * to into(). The last two functions compare plain pixel buffers and need no record.
 */
#include "support/decoding.h"

#include <cstdlib>

namespace xjpeg::testing {

// One backing object is filled for the chosen kind and stays a member, so the input lives as long
// as the record. `info_` may come back null; into() then returns nothing.
Record::Record(const Bytes& jpeg, PixelFormat format, DecOption option, InputKind kind) {
  constexpr int32_t kShortRead = 1000;
  const auto size = static_cast<int32_t>(jpeg.size());
  switch (kind) {
    case InputKind::kMemory:
      // emplace() returns the new buffer, so the library reads the guarded copy and not `jpeg`.
      info_ = TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, memory_.emplace(jpeg).data(), size, format,
                                      option);
      break;
    case InputKind::kPath:
      info_ = TOVEKDORV_CreateDecInfo(XJPEG_IO_PATH, temp_file_.emplace(jpeg).path(), 0, format,
                                      option);
      break;
    case InputKind::kFile:
      file_ = std::fopen(temp_file_.emplace(jpeg).path(), "rb");
      info_ = TOVEKDORV_CreateDecInfo(XJPEG_IO_FILE, file_, 0, format, option);
      break;
    case InputKind::kStream:
      stream_.emplace(jpeg, StreamOptions{.max_read = kShortRead});
      info_ =
          TOVEKDORV_CreateDecInfoWithStream(&*stream_, size, MemoryStream::read, MemoryStream::skip,
                                            stream_->rewind_callback(), format, option);
      break;
  }
}

// The file is closed after the records that read from it are gone. The optional members go after
// this body, so memory, path and stream input also outlast the library's teardown.
Record::~Record() {
  TOVEKDORV_DestroyJpegInfo(info_);
  TOVEKDORV_DestroyDecInfo(info_);
  if (file_) std::fclose(file_);
}

// Needs a non-null `info_`. The choice stays in force for later decodes, as nothing here clears
// it.
void Record::select(Rect rect) {
  info_->partial = 1;
  info_->rect_x = rect.x;
  info_->rect_y = rect.y;
  info_->rect_w = rect.width;
  info_->rect_h = rect.height;
}

// The bytes are copied out before the guarded buffer dies at the end of the scope, where its
// destructor also checks the gap in front of the pixels.
std::optional<Bytes> Record::into(Size size, const std::function<int(uint8_t*)>& call,
                                  uint8_t fill) const {
  if (!info_) return {};
  const GuardedBuffer buffer(buffer_bytes(info_->out_format, size), fill);
  if (call(buffer.data()) != 1) return {};
  return buffer.bytes();
}

std::optional<Bytes> Record::decode(Size size, uint8_t fill) const {
  // A selection of zero width counts as none. With 100x50 selected from 640x480, the buffer holds
  // 100x50 pixels while the decoder is still told 640x480.
  const bool selected = info_ && info_->partial && info_->rect_w != 0;
  return into(
      selected ? Size{info_->rect_w, info_->rect_h} : size,
      [&](uint8_t* out) { return TOVEKDORV_DecodeJPEG(info_, out, size.width, size.height); },
      fill);
}

// `sample_size` does not enter the size of the buffer, which follows from `rect` alone.
std::optional<Bytes> Record::decode_region(Size whole, Rect rect, int sample_size) const {
  return into(rect.size(), [&](uint8_t* out) {
    return TOVEKDORV_DecodeRegion(info_, out, whole.width, whole.height, rect.x, rect.y, rect.width,
                                  rect.height, sample_size);
  });
}

std::vector<FileKind> file_kinds(Size size) {
  using enum FixtureColor;
  constexpr Sampling k410{{{4, 2}}};
  // Against the 2x2 maximum, the second component is halved in height only and the third in width
  // only.
  constexpr Sampling kMixedChroma{{{2, 2}, {2, 1}, {1, 2}}};
  // Equal factors mean that no component is subsampled, yet an MCU holds two blocks of each.
  constexpr Sampling kAllTall{{{1, 2}, {1, 2}, {1, 2}}};
  constexpr Sampling kAllSquare{{{2, 2}, {2, 2}, {2, 2}}};
  // The maximum of 2x2 comes from the second component, so luma itself is stored at half size both
  // ways.
  constexpr Sampling kFineChroma{{{1, 1}, {2, 2}, {1, 1}}};
  constexpr Sampling kThirds{{{3, 1}}};
  constexpr Sampling kCoarseInks{{{2, 2}, {1, 1}, {1, 1}, {2, 2}}};
  std::vector<FileKind> kinds = {
      {"4:4:4", {}},
      {"4:2:2", {.sampling = k422, .optimize = true}},
      {"4:4:0", {.sampling = k440, .component_ids = {0, 1, 2}}},
      {"4:2:0", {.sampling = k420}},
      {"4:1:1", {.sampling = k411, .component_ids = {200, 7, 99}}},
      {"4:1:0", {.sampling = k410}},
      {"3x1", {.sampling = kThirds}},
      {"mixed chroma", {.sampling = kMixedChroma, .quality = 100}},
      {"chroma finer than luma", {.sampling = kFineChroma}},
      {"all 1x2", {.sampling = kAllTall}},
      {"all 2x2", {.sampling = kAllSquare, .scans = scan_per_component_script(3)}},
      {"restart every MCU", {.sampling = k422, .restart_interval = 1}},
      {"restart every 5 MCUs", {.sampling = k420, .restart_interval = 5}},
      {"restart every 37 MCUs", {.restart_interval = 37}},
      {"restart every row", {.sampling = k420, .restart_rows = 1}},
      {"luma, then chroma", {.sampling = k420, .scans = {{{0}}, {{1, 2}}}}},
      {"a scan each",
       {.sampling = k422, .restart_interval = 3, .scans = scan_per_component_script(3)}},
      {"grey", {.color = kGray}},
      {"grey 2x2", {.color = kGray, .sampling = k420, .restart_interval = 4}},
      {"RGB", {.color = kRgb}},
      {"CMYK", {.color = kCmyk}},
      {"YCCK", {.color = kYcck, .sampling = kCoarseInks}},
      {"progressive 4:4:4", {.quality = 98, .progressive = true}},
      {"progressive 4:2:0", {.sampling = k420, .progressive = true}},
      {"progressive, separate DC",
       {.sampling = k420, .component_ids = {0, 1, 2}, .scans = separate_dc_script(3)}},
      {"progressive, changing restarts",
       {.sampling = k422, .progressive = true, .scan_restart_intervals = {3, 0, 7}}},
      {"progressive grey 2x2", {.color = kGray, .sampling = k420, .progressive = true}},
      {"progressive RGB", {.color = kRgb, .progressive = true}},
      {"progressive CMYK", {.color = kCmyk, .progressive = true}},
  };
  // The size is filled in last, so that a row of the table names only what sets its kind apart.
  for (FileKind& kind : kinds) {
    kind.options.width = size.width;
    kind.options.height = size.height;
  }
  return kinds;
}

// `rect` must lie inside the picture, as nothing is clipped. For width 10, 4 bytes a pixel and a
// rectangle at (2, 3), the first row starts at byte (3 * 10 + 2) * 4 = 128.
Bytes crop(const Bytes& pixels, int width, int pixel_bytes, Rect rect) {
  Bytes part;
  for (int y = rect.y; y < rect.bottom(); ++y) {
    const auto row = pixels.begin() + (ptrdiff_t{y} * width + rect.x) * pixel_bytes;
    part.insert(part.end(), row, row + ptrdiff_t{rect.width} * pixel_bytes);
  }
  return part;
}

// `a` sets the count and must not be empty; at() throws if `b` is shorter. {10, 20} against {12,
// 19} gives (2 + 1) / 2 = 1.5.
double mean_difference(const Bytes& a, const Bytes& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b.at(i));
  return sum / static_cast<double>(a.size());
}

}  // namespace xjpeg::testing
