// Rectangles from a region decoder, also those that reach past the image.
#include "bindings/jni/region_decode.h"

#include <algorithm>
#include <cstring>

#include "bindings/jni/request.h"
#include "pixel/color.h"
#include "pixel/format.h"
#include "platform/memory.h"
#include "xjpeg/region.h"

namespace xjpeg::jni {
namespace {

// The part of `rect` inside the image; without a size if there is none.
Rect clip(Rect rect, Size image) {
  const int32_t x = std::max(rect.x, 0), y = std::max(rect.y, 0);
  const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, image.width);
  const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, image.height);
  if (right <= x || bottom <= y) return {};
  return {x, y, static_cast<int32_t>(right - x), static_cast<int32_t>(bottom - y)};
}

void fill_black(uint8_t* yuv, const PlaneLayout& layout) {
  const auto luma_bytes = static_cast<size_t>(layout.planes[0].end());
  std::memset(yuv, 0, luma_bytes);
  std::memset(yuv + luma_bytes, kNeutralChroma, static_cast<size_t>(layout.bytes()) - luma_bytes);
}

// Copies a picture to `place` in a larger one. A chroma sample of the larger picture is replaced
// when the first pixel that it serves lies in that place.
void paste(const uint8_t* part, Rect place, uint8_t* whole, Size whole_size, PixelFormat format) {
  const PlaneLayout from = plane_layout(format, place.size());
  const PlaneLayout to = plane_layout(format, whole_size);
  // Where the place begins and ends in each plane is where a picture would end that reached there.
  const PlaneLayout left = plane_layout(format, {place.x, 1});
  const PlaneLayout top = plane_layout(format, {1, place.y});
  const PlaneLayout end = plane_layout(format, {place.right(), place.bottom()});
  for (int i = 0; i < to.count; ++i) {
    const uint64_t first_byte = left.planes[i].stride;
    const auto bytes = static_cast<size_t>(end.planes[i].stride - first_byte);
    const uint8_t* row = part + from.planes[i].offset;
    for (uint32_t y = top.planes[i].rows; y < end.planes[i].rows; ++y) {
      std::memcpy(whole + to.planes[i].offset + y * to.planes[i].stride + first_byte, row, bytes);
      row += from.planes[i].stride;
    }
  }
}

}  // namespace

PixelFormat color_mode_format(int color_mode) {
  switch (color_mode) {
    case kColorRgba:
      return XJPEG_RGBA8888;
    case kColorRgb565:
      return XJPEG_RGB565;
    case kColorI420:
      return XJPEG_I420;
    case kColorNv21:
      return XJPEG_NV21;
    default:
      return kNoFormat;
  }
}

int decode_region(DecInfo& info, uint8_t* out, Rect rect, PixelFormat format, int sample) {
  const Size image = scaled_size(info, sample);
  if (image.empty()) return 0;
  // The record keeps its own format, which a band decode under way may still be using.
  const PixelFormat own_format = std::exchange(info.out_format, format);
  const int result = TOVEKDORV_DecodeRegion(&info, out, image.width, image.height, rect.x, rect.y,
                                            rect.width, rect.height, sample);
  info.out_format = own_format;
  return result;
}

}  // namespace xjpeg::jni

int DoDecodeRegionEx(uint8_t* out, DecInfo* info, int x, int y, int w, int h, int color_mode,
                     int sample) {
  using namespace xjpeg;
  using namespace xjpeg::jni;
  if (!info) return -1;
  const Rect wanted{x, y, w, h};
  const PixelFormat format = color_mode_format(color_mode);
  if (!out || format == kNoFormat || wanted.size().empty() || sample < 1) return 0;

  const Rect inside = clip(wanted, scaled_size(*info, sample));
  if (inside == wanted) return decode_region(*info, out, wanted, format, sample);
  if (!is_rgb(format)) fill_black(out, plane_layout(format, wanted.size()));
  if (inside.size().empty()) return 1;

  Buffer<uint8_t> part;
  if (!part.allocate_zeroed(buffer_bytes(format, inside.size()))) return 0;
  if (!decode_region(*info, part.data(), inside, format, sample)) return 0;
  paste(part.data(), {inside.x - x, inside.y - y, inside.width, inside.height}, out, wanted.size(),
        format);
  return 1;
}
