// A decode request from Java: its release, its geometry and the choice of its decoder.
#include "bindings/jni/request.h"

#include <algorithm>

#include "decoder/frontend/dec_record.h"
#include "xjpeg/bands.h"
#include "xjpeg/decode.h"
#include "xjpeg/os.h"

namespace xjpeg::jni {

// The record is destroyed last, because the calls before it take their pointers from it.
void DestroyRequest::operator()(DecInfo* info) const {
  TOVEKDORV_AbortJPEGIter(info);  // releases a region map too
  TOVEKDORV_OsFree(info->jni_input_copy);
  TOVEKDORV_OsFree(info->jni_input);
  DestroyDecInfo{}(info);
}

bool read_header(DecInfo& info) {
  HeaderInfo header{};
  return TOVEKDORV_Parser(&info, &header);
}

// Both limits are inclusive: 512 x 384 = 196608 pixels at sample 7 are large, the same number at
// sample 8 is not.
bool is_large_decode(int64_t pixels, int sample) {
  constexpr int64_t kLeastPixels = int64_t{512} * 384;
  constexpr int kLargestSample = 7;
  return pixels >= kLeastPixels && sample <= kLargestSample;
}

// Clamps first and divides afterwards. For an image of 1000 x 800 at sample 2, {-10, 20, -1, 900}
// becomes {0, 10, 500, 400}.
Rect scale_rect(Size image, Rect rect, int sample) {
  if (sample < 1) return {};
  const auto side = [sample](int32_t wanted, int32_t whole) {
    return (wanted < 0 ? whole : std::min(wanted, whole)) / sample;
  };
  return {std::max(rect.x, 0) / sample, std::max(rect.y, 0) / sample, side(rect.width, image.width),
          side(rect.height, image.height)};
}

// info.out_format must be set by now, since it decides how much room is needed. Only the parallel
// decoder is told the sample.
jint decode_whole(DecInfo& info, const JavaPixels& out, Size size, int sample, bool parallel) {
  if (sample < 1 || !out.holds(info.out_format, size)) return 0;
  return parallel ? TOVEKDORV_PDecodeJPEG(&info, out.data(), size.width, size.height, sample)
                  : TOVEKDORV_DecodeJPEG(&info, out.data(), size.width, size.height);
}

// The rectangle reaches the decoder through the record. The buffer needs room for the cut alone,
// although the decoder is given the whole size.
jint decode_rect(DecInfo& info, const JavaPixels& out, Rect scaled, Size whole) {
  if (!out.holds(info.out_format, scaled.size())) return 0;
  info.partial = 1;
  info.rect_x = scaled.x;
  info.rect_y = scaled.y;
  info.rect_w = scaled.width;
  info.rect_h = scaled.height;
  return TOVEKDORV_DecodeJPEG(&info, out.data(), whole.width, whole.height);
}

// For 1600 x 1600 the limit is 40000 pixels: 200 x 200 stays on one thread, 201 x 200 does not.
jint decode_thumbnail(DecInfo& info, const JavaPixels& out, Size size, int sample) {
  constexpr int kLargestAreaRatio = 64;
  return decode_whole(info, out, size, sample,
                      area(image_size(info)) / kLargestAreaRatio < area(size));
}

}  // namespace xjpeg::jni
