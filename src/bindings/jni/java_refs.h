// Scoped access to Java's classes, fields, strings and arrays. Nothing here leaves an exception
// pending: a failure shows as an empty object, and the native reports it in its result.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/memory.h"

namespace xjpeg::jni {

// Whether the last JNI call threw. The exception is cleared.
inline bool threw(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// The result of the last JNI call, or null if it threw.
template <class Pointer>
Pointer checked(JNIEnv* env, Pointer result) {
  return threw(env) ? nullptr : result;
}

inline jfieldID find_int_field(JNIEnv* env, jclass type, const char* name) {
  return checked(env, env->GetFieldID(type, name, "I"));
}

// Owns the local reference that the last JNI call returned.
template <class Ref>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, Ref result) : env_(env), ref_(checked(env, result)) {}
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() {
    if (ref_) env_->DeleteLocalRef(ref_);
  }

  explicit operator bool() const { return ref_ != nullptr; }
  Ref get() const { return ref_; }

 private:
  JNIEnv* env_;
  Ref ref_;
};

// The most bytes that UTF-8 takes for one UTF-16 unit: a pair of them takes four.
inline constexpr size_t kUtf8BytesPerUnit = 3;

// Writes `units` as UTF-8 at `out` and returns how many bytes that took. A lone surrogate, which
// UTF-8 cannot hold, takes the three bytes of its own value, and U+0000 the two bytes C0 80, as
// in JNI's own conversion, so that neither can cut a path short or stand for another character.
size_t encode_utf8(std::span<const jchar> units, char* out);

// The characters of a string, in the UTF-8 that the file system takes; empty for null. JNI's own
// conversion writes a character beyond U+FFFF as two three-byte halves, which name another file.
class Utf8String {
 public:
  Utf8String(JNIEnv* env, jstring string);

  explicit operator bool() const { return static_cast<bool>(chars_); }
  const char* c_str() const { return chars_.data(); }

 private:
  Buffer<char> chars_;
};

// The elements of a byte[] (T is uint8_t) or an int[] (T is jint); empty for null. Changes reach
// Java when the scope ends, and with a const T nothing is copied back.
template <class T>
class PinnedArray {
  static constexpr bool kHoldsBytes = sizeof(T) == 1;
  using Array = std::conditional_t<kHoldsBytes, jbyteArray, jintArray>;

 public:
  PinnedArray(JNIEnv* env, Array array) : env_(env), array_(array) {
    if (!array) return;
    if constexpr (kHoldsBytes) {
      elements_ = checked(env, env->GetByteArrayElements(array, nullptr));
    } else {
      elements_ = checked(env, env->GetIntArrayElements(array, nullptr));
    }
    if (elements_) size_ = env->GetArrayLength(array);
  }
  PinnedArray(const PinnedArray&) = delete;
  PinnedArray& operator=(const PinnedArray&) = delete;
  ~PinnedArray() {
    if (!elements_) return;
    constexpr jint kMode = std::is_const_v<T> ? JNI_ABORT : 0;
    if constexpr (kHoldsBytes) {
      env_->ReleaseByteArrayElements(array_, elements_, kMode);
    } else {
      env_->ReleaseIntArrayElements(array_, elements_, kMode);
    }
  }

  explicit operator bool() const { return elements_ != nullptr; }
  T* data() const { return reinterpret_cast<T*>(elements_); }
  size_t size() const { return size_; }
  T& operator[](size_t index) const { return data()[index]; }
  std::span<T> span() const { return {data(), size_}; }

  // Empty unless the whole range lies inside the array.
  std::span<T> range(int64_t offset, int64_t length) const {
    if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(size_)) return {};
    return span().subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
  }

 private:
  JNIEnv* env_;
  Array array_;
  std::conditional_t<kHoldsBytes, jbyte, jint>* elements_ = nullptr;
  size_t size_ = 0;
};

}  // namespace xjpeg::jni
