// How natives are named and how they log. What each one does is documented with its Java
// declaration, in host/java.
#pragma once

#include <jni.h>

#include "platform/log.h"
#include "xjpeg/api.h"

#define XJPEG_FACTORY_NATIVE(method) Java_com_tovekware_vexa_TovekBitmapFactory_##method
#define XJPEG_REGION_NATIVE(method) Java_com_tovekware_vexa_TovekBitmapRegionDecoderNative_##method
#define XJPEG_UTILS_NATIVE(method) Java_com_tovekware_vexa_TovekImageUtils_##method

// Exports a native of the bitmap factory, defined in the same file, under a second name.
#define XJPEG_FACTORY_ALIAS(second, method)                                     \
  XJPEG_API decltype(XJPEG_FACTORY_NATIVE(method)) XJPEG_FACTORY_NATIVE(second) \
      __attribute__((alias("Java_com_tovekware_vexa_TovekBitmapFactory_" #method)))

namespace xjpeg::jni {

inline constexpr char kFactoryTag[] = "TovekBitmapFactory";
inline constexpr char kRegionTag[] = "TkBitmapDecoder";
inline constexpr char kEncodeTag[] = "libxjpegformondrel";

// What a shared helper logs for one kind of failure, which each native words in its own way.
// Without a text nothing is logged.
struct Complaint {
  const char* text = nullptr;
  const char* tag = kFactoryTag;

  void log() const {
    if (text) log_error(tag, "%s", text);
  }

  // For a text with one conversion.
  template <class Value>
  void log(Value value) const {
    if (text) log_error(tag, text, value);
  }
};

// Logs the reason for a failure and returns false, which is also a native's result of 0.
inline bool refuse(const char* reason, const char* tag = kFactoryTag) {
  Complaint{reason, tag}.log();
  return false;
}

}  // namespace xjpeg::jni
