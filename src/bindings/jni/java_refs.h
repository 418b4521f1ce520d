// Scoped access to Java's classes, fields, strings and arrays. Nothing here leaves an exception
// pending: a failure shows as an empty object, and the native reports it in its result.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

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

// The characters of a string; empty for null.
class Utf8String {
 public:
  Utf8String(JNIEnv* env, jstring string)
      : env_(env),
        string_(string),
        chars_(string ? checked(env, env->GetStringUTFChars(string, nullptr)) : nullptr) {}
  Utf8String(const Utf8String&) = delete;
  Utf8String& operator=(const Utf8String&) = delete;
  ~Utf8String() {
    if (chars_) env_->ReleaseStringUTFChars(string_, chars_);
  }

  explicit operator bool() const { return chars_ != nullptr; }
  const char* c_str() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const char* chars_;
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
