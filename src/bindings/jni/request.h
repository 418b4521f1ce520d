// A decode request from Java: a DecInfo with the input copies and the decoder state that it keeps.
#pragma once

#include <cstdint>
#include <memory>

#include "bindings/jni/handles.h"
#include "bindings/jni/java_pixels.h"
#include "bindings/jni/options.h"
#include "pixel/geometry.h"
#include "xjpeg/dec_info.h"

namespace xjpeg::jni {

struct DestroyRequest {
  void operator()(DecInfo* info) const;
};

using RequestPtr = std::unique_ptr<DecInfo, DestroyRequest>;
using RequestLease = Lease<DecInfo>;

// A decode handle for its last use: it is destroyed on every way out of the native.
inline RequestLease take_request(jint handle) {
  RequestLease request(handle, kDecodeHandle);
  request.consume();
  return request;
}

// The same, but without an output nothing is taken and the handle stays alive.
inline RequestLease take_request_for(jobject output, jint handle) {
  return take_request(output ? handle : 0);
}

// Whether the input is a JPEG, whose size the record then holds.
bool read_header(DecInfo& info);

constexpr int64_t area(Size size) { return int64_t{size.width} * size.height; }

inline Size image_size(const DecInfo& info) { return {info.image_width, info.image_height}; }

inline void report_image_size(const DecInfo& info, const Options& options) {
  options.set(field::kWidth, info.image_width);
  options.set(field::kHeight, info.image_height);
}

// Rounded down, and empty for a sample below 1.
inline Size scaled_size(Size image, int sample) {
  return sample < 1 ? Size{} : Size{image.width / sample, image.height / sample};
}

inline Size scaled_size(const DecInfo& info, int sample) {
  return scaled_size(image_size(info), sample);
}

// Whether several threads are worth starting for this many pixels at 1/sample.
bool is_large_decode(int64_t pixels, int sample);

// A rectangle of the image, as the decode shows it, in pixels of the image at 1/sample. A negative
// corner counts as 0 and a negative side as the whole side. Empty for a sample below 1.
Rect scale_rect(Size image, Rect rect, int sample);

// These return the decoder's result, or 0 when `out` does not hold the output.
jint decode_whole(DecInfo& info, const JavaPixels& out, Size size, int sample, bool parallel);
// `whole` is the size of the picture from which `scaled` is cut: after the turn, at 1/sample.
jint decode_rect(DecInfo& info, const JavaPixels& out, Rect scaled, Size whole);

// The whole picture, on several threads when the output is above 1/64 of the image's area.
jint decode_thumbnail(DecInfo& info, const JavaPixels& out, Size size, int sample);

}  // namespace xjpeg::jni
