// The natives that encode a bitmap or an array of pixels.
#include <algorithm>

#include "bindings/jni/handles.h"
#include "bindings/jni/java_pixels.h"
#include "bindings/jni/options.h"
#include "platform/memory.h"
#include "xjpeg/encode.h"
#include "xjpeg/exif.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// Borrows the pixels, which must stay pinned or locked until the encode is over. All other fields
// are zero, so there is no EXIF data unless the caller adds it.
RawInfo describe(const uint8_t* pixels, PixelFormat format, Size size) {
  RawInfo raw{};
  raw.width = size.width;
  raw.height = size.height;
  raw.pixels = const_cast<uint8_t*>(pixels);
  raw.format = format;
  return raw;
}

// Returns what `encode` makes of the bitmap's RawInfo, or 0.
template <class Encode>
jint encode_bitmap(JNIEnv* env, jobject bitmap, jobject destination, jobject options,
                   Encode encode) {
  // The destination is only checked for null here; the callback uses it in its own way, as an
  // array or as a path.
  if (!bitmap || !destination) return refuse("fail to load bitmap or filename", kEncodeTag);
  AndroidBitmapInfo info{};
  if (const int error = AndroidBitmap_getInfo(env, bitmap, &info)) {
    log_error(kEncodeTag, "fail to get android bitmap info=%d", error);
    return 0;
  }
  const PixelFormat format = pixel_format_of(info);
  if (format == kNoFormat) return 0;
  // The options are parsed just to refuse illegal ones; no value is taken from them for a bitmap.
  if (options && !Options(env, options, {"Illegal option %s", kEncodeTag})) return 0;

  const LockedBitmap pixels(env, bitmap,
                            {"AndroidBitmap_lockPixels() failed ! error=%d", kEncodeTag});
  // The format and size were read before the lock, so they are checked against the locked pixels
  // before the encoder reads them.
  if (!pixels.holds(format, size_of(info))) return 0;
  // The lock lasts until the callback has returned, so the callback must not keep the pixels.
  return encode(describe(pixels.data(), format, size_of(info)));
}

}  // namespace

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeEncodeByteArray)(JNIEnv* env, jclass, jobject bitmap,
                                                           jbyteArray out, jint /*unused*/,
                                                           jint quality, jobject options) {
  return encode_bitmap(env, bitmap, out, options, [&](RawInfo raw) {
    uint8_t* jpeg = nullptr;
    int32_t size = 0;
    const bool encoded = TOVEKDORV_PEncodeJpegToBuffer(&raw, &jpeg, &size, quality);
    // Takes over the encoder's buffer before any return, so it is freed on each path below.
    const Owned<uint8_t> owner(jpeg);
    if (!encoded) return 0;
    // Copies no more than the array holds, while the full size is returned. A JPEG of 5000 bytes
    // with an array of 4096 copies 4096 and returns 5000, so the caller has to compare the result
    // with the array's length.
    env->SetByteArrayRegion(out, 0, std::min(size, env->GetArrayLength(out)),
                            reinterpret_cast<const jbyte*>(jpeg));
    return threw(env) ? 0 : size;
  });
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeEncodeFile)(JNIEnv* env, jclass, jobject bitmap,
                                                      jstring path, jint /*unused*/,
                                                      jint /*unused*/, jint quality,
                                                      jobject options) {
  return encode_bitmap(env, bitmap, path, options, [&](const RawInfo& raw) {
    // The temporary string lives until the encoder has returned, so its characters stay valid for
    // the whole call.
    return DBG_TOVEKDORV_PEncodeJpegToFile(&raw, Utf8String(env, path).c_str(), quality);
  });
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeEncodeFileFromByte)(JNIEnv* env, jclass, jbyteArray data,
                                                              jstring path, jint width, jint height,
                                                              jint quality,
                                                              jobject options_object) {
  if (!data || !path) return refuse("fail to load data or filename", kEncodeTag);
  const Options options(env, options_object, {"illegal option %s", kEncodeTag});
  // Null options are allowed and leave the defaults; an object that was given but could not be
  // read is refused.
  if (options_object && !options) return 0;
  const jint exif_handle = options.get(field::kExifHandle);
  const Lease<ExifInfo> exif(exif_handle, kExifHandle);
  // A handle of 0 means that no EXIF data is wanted. Any other value has to resolve, so that the
  // picture is not silently written without its EXIF data.
  if (exif_handle != 0 && !exif) return 0;

  const PixelFormat format = options.get(field::kFormat, XJPEG_RGBA8888);
  const PinnedArray<const uint8_t> pixels(env, data);
  // Width and height come from Java, so they are checked against the array's real length before
  // the encoder reads a pixel.
  if (!pixels_fit(pixels.size(), format, {width, height})) return 0;
  RawInfo raw = describe(pixels.data(), format, {width, height});
  // Only borrowed: the lease above holds the EXIF data until the encode is over.
  raw.exif = exif.get();
  return DBG_TOVEKDORV_PEncodeJpegToFile(&raw, Utf8String(env, path).c_str(), quality);
}
