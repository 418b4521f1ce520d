// The natives of TovekImageUtils.
#include "bindings/jni/java_pixels.h"
#include "bindings/jni/java_refs.h"
#include "bindings/jni/pixel_ops.h"
#include "pixel/format.h"
#include "xjpeg/imageutil.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// The elements of an image's info array, and those of a rectangle.
enum : size_t { kInfoWidth = 2, kInfoHeight };
// The right and bottom edges are exclusive, as the sizes below are plain differences. kBottom is
// the last index, so an array needs more than kBottom elements.
enum : size_t { kLeft, kTop, kRight, kBottom };

// A missing element counts as 0.
Size size_in(JNIEnv* env, jintArray info_array) {
  // An array of three elements ending in 640 gives 640 x 0, which pixels_fit() then turns down.
  // The values are copied out, so the array need not stay pinned after the return.
  const PinnedArray<const jint> info(env, info_array);
  const auto element = [&info](size_t index) { return index < info.size() ? info[index] : 0; };
  return {element(kInfoWidth), element(kInfoHeight)};
}

// The source's width and the rectangle's left and right count bytes.
void crop(JNIEnv* env, std::span<const uint8_t> source, jbyteArray destination_array,
          jintArray source_info, jintArray rect_array) {
  const int stride = size_in(env, source_info).width;
  const PinnedArray<const jint> rect(env, rect_array);
  const PinnedArray<uint8_t> destination(env, destination_array);
  if (rect.size() <= kBottom) return;
  const jint left = rect[kLeft], top = rect[kTop], right = rect[kRight], bottom = rect[kBottom];
  if (stride < 1 || left < 0 || top < 0 || right <= left || bottom <= top) return;
  // The last byte read is in row bottom - 1, just before right. With a stride of 100 and the
  // rectangle 10, 5, 60, 20, the source must have 19 * 100 + 60 = 1960 bytes. The cast keeps the
  // product from overflowing an int.
  if (static_cast<uint64_t>(bottom - 1) * stride + right > source.size()) return;
  // One byte per pixel makes this a count of bytes: the same rectangle needs 50 * 15 = 750.
  if (!pixels_fit(destination.size(), XJPEG_GRAY8, {right - left, bottom - top})) return;
  getSubImageBuffer(source.data(), destination.data(), stride, bottom, 1, left, right, top, bottom);
}

}  // namespace

XJPEG_API void XJPEG_UTILS_NATIVE(TkResizeImage)(JNIEnv* env, jclass, jbyteArray source_array,
                                                 jbyteArray destination_array,
                                                 jintArray source_info,
                                                 jintArray destination_info) {
  const Size from = size_in(env, source_info), to = size_in(env, destination_info);
  const PinnedArray<const uint8_t> source(env, source_array);
  const PinnedArray<uint8_t> destination(env, destination_array);
  // Besides short arrays, these tests stop empty sizes, so the resizer gets no zero width or
  // height. A 100 x 50 source needs 20000 bytes. On a mismatch the destination stays untouched.
  if (!pixels_fit(source.size(), XJPEG_RGBA8888, from)) return;
  if (!pixels_fit(destination.size(), XJPEG_RGBA8888, to)) return;
  __ZemResizeRGBA8888Ex(source.data(), from.width, from.height, from.width, destination.data(),
                        to.width, to.height, to.width, XJPEG_RGBA8888, 0);
}

XJPEG_API void XJPEG_UTILS_NATIVE(TkCropImage)(JNIEnv* env, jclass, jbyteArray source,
                                               jbyteArray destination, jintArray source_info,
                                               jintArray rect) {
  // The pinned array is a temporary that lives until crop() returns, which keeps its span valid
  // throughout.
  crop(env, PinnedArray<const uint8_t>(env, source).span(), destination, source_info, rect);
}

XJPEG_API void XJPEG_UTILS_NATIVE(TkCropImageWithBitmap)(JNIEnv* env, jclass, jobject bitmap,
                                                         jbyteArray destination,
                                                         jintArray source_info, jintArray rect) {
  const LockedBitmap source(env, bitmap);
  // The width still comes from source_info and still counts bytes: 2560 for a bitmap of 640 RGBA
  // pixels. A bitmap with padded rows, or one that could not be locked, has size 0 and fails the
  // bounds test in crop().
  crop(env, {source.data(), source.size()}, destination, source_info, rect);
}

XJPEG_API jint XJPEG_UTILS_NATIVE(TkMakeBufferFromBitmap)(JNIEnv* env, jclass, jobject bitmap,
                                                          jobject buffer) {
  if (!bitmap) return refuse("TkMakeBufferFromBitmap : bitmap == NULL !");
  if (!buffer) return refuse("TkMakeBufferFromBitmap : buffer == NULL !");
  const DirectBuffer out(env, buffer);
  if (!out) return refuse("TkMakeBufferFromBitmap : GetDirectBufferAddress() failed !");
  // An address without a usable capacity leaves the size at 0, which is told apart here from
  // having no address.
  if (out.size() == 0) return refuse("TkMakeBufferFromBitmap : GetDirectBufferCapacity() failed !");

  const LockedBitmap source(env, bitmap);
  if (!source) return 0;
  const Size size = size_of(source.info());
  // LockedBitmap clears its info when it cannot be read, so that failure shows up as an empty
  // size.
  if (size.empty()) return refuse("TkMakeBufferFromBitmap: AndroidBitmap_getInfo() failed !");
  const PixelFormat format = pixel_format_of(source.info());
  if (format == kNoFormat) {
    log_error(kFactoryTag, "TkMakeBufferFromBitmap: bitmapInfo.format is %d !",
              source.info().format);
    return 0;
  }
  if (!out.holds(format, size))
    return refuse("TkMakeBufferFromBitmap: pixelCount > bufferCapacity !");
  // The bitmap's own stride is used, so padded rows work here. For RGB565 with a width of 5 and a
  // stride of 12, the right edge is byte 10 and the 2 bytes of padding fall outside.
  return getSubImageBuffer(source.data(), out.data(), static_cast<int>(source.info().stride),
                           size.height, 1, 0, size.width * rgb_pixel_bytes(format), 0, size.height);
}

XJPEG_API void XJPEG_UTILS_NATIVE(TkConvertYUV420ToRGBA)(JNIEnv* env, jclass, jobject bitmap,
                                                         jbyteArray yuv_array, jint width,
                                                         jint height) {
  const Size size{width, height};
  const LockedBitmap out(env, bitmap);
  const PinnedArray<const uint8_t> yuv(env, yuv_array);
  // The picture must be as wide as the bitmap but may be shorter, and then fills the top rows. For
  // 640 x 480 the bitmap needs 1228800 bytes and the array 460800.
  if (out.holds(XJPEG_RGBA8888, size) && pixels_fit(yuv.size(), XJPEG_I420, size)) {
    i420_to_rgba(yuv.data(), size, out.data());
  }
}
