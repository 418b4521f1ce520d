// Pixel memory that Java lends to a native: a bitmap, a direct buffer or an array.
#pragma once

#include <android/bitmap.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "bindings/jni/native.h"
#include "pixel/geometry.h"
#include "xjpeg/pixel_format.h"

// A new ARGB_8888 bitmap, or null.
XJPEG_API jobject createBitmap(JNIEnv* env, int width, int height);

// Calls the bitmap's recycle method. Returns 1, or 0 when it has none.
XJPEG_API int recycleBitmap(JNIEnv* env, jobject bitmap);

namespace xjpeg::jni {

inline constexpr Complaint kLockFailed{
    "DecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=%d"};
inline constexpr Complaint kNoBufferAddress{
    "DecodeJPEGFromFile : GetDirectBufferAddress() failed ! error=%d"};

// Whether there is such a picture, and `bytes` are enough for it.
bool pixels_fit(size_t bytes, PixelFormat format, Size size);

class JavaPixels {
 public:
  JavaPixels() = default;
  template <class T>
  explicit JavaPixels(std::span<T> memory)
      : data_(reinterpret_cast<uint8_t*>(memory.data())), size_(memory.size_bytes()) {}
  JavaPixels(const JavaPixels&) = delete;
  JavaPixels& operator=(const JavaPixels&) = delete;

  // False when the memory could not be had.
  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }

  // The bytes that may be used as one run: none in a bitmap with padded rows.
  size_t size() const { return size_; }

  // Whether `bytes` of a picture that is `width` pixels wide may be read or written at data(). A
  // bitmap takes RGB pixels only in rows like its own, and any other format as plain bytes.
  bool holds(PixelFormat format, int32_t width, uint64_t bytes) const;
  bool holds(PixelFormat format, Size size) const;

 protected:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  AndroidBitmapInfo info_{};  // stays cleared unless this is a bitmap
};

class LockedBitmap : public JavaPixels {
 public:
  // `lock_failed` is given the error code.
  LockedBitmap(JNIEnv* env, jobject bitmap, Complaint lock_failed = {});
  ~LockedBitmap();

  // Cleared when it cannot be read; the bitmap then holds nothing.
  const AndroidBitmapInfo& info() const { return info_; }

 private:
  JNIEnv* env_;
  jobject locked_ = nullptr;
};

class DirectBuffer : public JavaPixels {
 public:
  // `no_address` is given a 0.
  DirectBuffer(JNIEnv* env, jobject buffer, Complaint no_address = {});
};

// XJPEG_RGBA8888 or XJPEG_RGB565; kNoFormat for a bitmap of any other kind.
inline constexpr PixelFormat kNoFormat = -1;
PixelFormat pixel_format_of(const AndroidBitmapInfo& info);

inline Size size_of(const AndroidBitmapInfo& info) {
  return {static_cast<int32_t>(info.width), static_cast<int32_t>(info.height)};
}

}  // namespace xjpeg::jni
