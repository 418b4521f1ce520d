// Pixel memory that Java lends to a native, and the making and recycling of bitmaps.
#include "bindings/jni/java_pixels.h"

#include "bindings/jni/java_refs.h"
#include "pixel/format.h"

namespace xjpeg::jni {
namespace {

// A_8 is counted by hand because pixel_format_of() has no format for it. An RGB565 row of 5 pixels
// takes 10 bytes, so a stride of 12 is padded. A cleared info passes as 0 == 0, but its size still
// comes out as 0.
bool has_packed_rows(const AndroidBitmapInfo& info) {
  const int pixel_bytes =
      info.format == ANDROID_BITMAP_FORMAT_A_8 ? 1 : rgb_pixel_bytes(pixel_format_of(info));
  return info.stride == uint64_t{info.width} * pixel_bytes;
}

jobject rgba_config(JNIEnv* env) {
  const LocalRef type(env, env->FindClass("android/graphics/Bitmap$Config"));
  if (!type) return nullptr;
  const jmethodID value_of =
      checked(env, env->GetStaticMethodID(type.get(), "valueOf",
                                          "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;"));
  const LocalRef name(env, env->NewStringUTF("ARGB_8888"));
  if (!value_of || !name) return nullptr;
  return checked(env, env->CallStaticObjectMethod(type.get(), value_of, name.get()));
}

}  // namespace

bool pixels_fit(size_t bytes, PixelFormat format, Size size) {
  const uint64_t needed = buffer_bytes(format, size);
  // A need of 0 stands for a picture that cannot exist, so it must not pass as one that fits
  // anywhere.
  return needed != 0 && needed <= bytes;
}

bool JavaPixels::holds(PixelFormat format, int32_t width, uint64_t bytes) const {
  if (bytes == 0 || bytes > size_) return false;
  const bool is_bitmap = info_.stride != 0;
  if (!is_bitmap || !is_rgb(format)) return true;
  // Enough bytes are not enough for a bitmap. In one of 100 RGBA pixels per row, a picture 50 wide
  // would put two of its rows into one row of the bitmap, and RGB565 at width 100 would make rows
  // of 200 bytes against a stride of 400.
  return width == size_of(info_).width && buffer_bytes(format, {width, 1}) == info_.stride;
}

bool JavaPixels::holds(PixelFormat format, Size size) const {
  return holds(format, size.width, buffer_bytes(format, size));
}

LockedBitmap::LockedBitmap(JNIEnv* env, jobject bitmap, Complaint lock_failed) : env_(env) {
  void* pixels = nullptr;
  const int result = AndroidBitmap_lockPixels(env, bitmap, &pixels);
  threw(env);
  if (result != ANDROID_BITMAP_RESULT_SUCCESS) {
    lock_failed.log(result);
    return;
  }
  // Set only once the lock is held, so the destructor never unlocks a bitmap that this object
  // failed to lock.
  locked_ = bitmap;
  data_ = static_cast<uint8_t*>(pixels);
  // The bitmap stays locked and data_ stays set when the info cannot be read. The object then
  // tests true, yet its size is 0 and holds() refuses everything.
  if (AndroidBitmap_getInfo(env, bitmap, &info_) != ANDROID_BITMAP_RESULT_SUCCESS) info_ = {};
  if (data_ && has_packed_rows(info_)) size_ = size_t{info_.stride} * info_.height;
}

LockedBitmap::~LockedBitmap() {
  if (locked_) AndroidBitmap_unlockPixels(env_, locked_);
}

DirectBuffer::DirectBuffer(JNIEnv* env, jobject buffer, Complaint no_address) {
  // JNI gives null for a buffer that is not direct, which ends up in the same complaint as a null
  // buffer.
  if (buffer) data_ = static_cast<uint8_t*>(env->GetDirectBufferAddress(buffer));
  if (!data_) {
    no_address.log(0);
    return;
  }
  const jlong capacity = env->GetDirectBufferCapacity(buffer);
  // JNI reports an unknown capacity as -1; the size then stays 0 although there is an address.
  if (capacity > 0) size_ = static_cast<size_t>(capacity);
}

PixelFormat pixel_format_of(const AndroidBitmapInfo& info) {
  if (info.format == ANDROID_BITMAP_FORMAT_RGBA_8888) return XJPEG_RGBA8888;
  return info.format == ANDROID_BITMAP_FORMAT_RGB_565 ? XJPEG_RGB565 : kNoFormat;
}

}  // namespace xjpeg::jni

using namespace xjpeg::jni;

jobject createBitmap(JNIEnv* env, int width, int height) {
  const LocalRef config(env, rgba_config(env));
  const LocalRef type(env, env->FindClass("android/graphics/Bitmap"));
  if (!config || !type) return nullptr;
  const jmethodID create = checked(
      env, env->GetStaticMethodID(type.get(), "createBitmap",
                                  "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;"));
  if (!create) return nullptr;
  // The result is a local reference that passes to the caller, while config and type are released
  // here.
  return checked(env, env->CallStaticObjectMethod(type.get(), create, width, height, config.get()));
}

int recycleBitmap(JNIEnv* env, jobject bitmap) {
  // A null bitmap has no class to look up, so it ends in the same refusal as an object without a
  // recycle method.
  const LocalRef type(env, bitmap ? env->GetObjectClass(bitmap) : nullptr);
  const jmethodID recycle =
      type ? checked(env, env->GetMethodID(type.get(), "recycle", "()V")) : nullptr;
  if (!recycle) return refuse("error recycling!");
  env->CallVoidMethod(bitmap, recycle);
  threw(env);
  return 1;
}
