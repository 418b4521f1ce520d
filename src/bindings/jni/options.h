// The int fields of Java's options object.
#pragma once

#include <initializer_list>

#include "bindings/jni/java_refs.h"
#include "bindings/jni/native.h"

namespace xjpeg::jni {

namespace field {
inline constexpr char kFormat[] = "inPreferredConfig";
inline constexpr char kQualityOverSpeed[] = "inQualityOverSpeed";
inline constexpr char kOptionWord[] = "inDecodeFromOption";
inline constexpr char kSampleSize[] = "inSampleSize";
inline constexpr char kWidth[] = "mWidth";
inline constexpr char kHeight[] = "mHeight";
inline constexpr char kDecodeHandle[] = "mDecodeHandle";
inline constexpr char kExifHandle[] = "mExifHandle";
}  // namespace field

class Options {
 public:
  // Empty for null and for an object of another class. `wording` begins each complaint; its one
  // conversion takes the rest.
  Options(JNIEnv* env, jobject object, Complaint wording = {"Illegal option %s"});

  explicit operator bool() const { return object_ != nullptr; }
  bool has(const char* name) const { return find(name) != nullptr; }

  // Whether the object has all these fields. Logs the first that is missing.
  bool require(std::initializer_list<const char*> names) const;

  jint get(const char* name, jint if_missing = 0) const;
  void set(const char* name, jint value) const;

 private:
  jfieldID find(const char* name) const;

  JNIEnv* env_;
  LocalRef<jclass> type_;
  Complaint wording_;
  jobject object_ = nullptr;
};

}  // namespace xjpeg::jni
