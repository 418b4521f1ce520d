// A JPEG as Java passes it, by path or as a range of a byte array, and how it becomes a request.
#pragma once

#include <cstdint>
#include <span>

#include "bindings/jni/java_refs.h"
#include "bindings/jni/native.h"
#include "bindings/jni/request.h"

namespace xjpeg::jni {

// The bitmap factory reads smaller files whole, where it reads any.
inline constexpr int32_t kFactoryFileLimit = 20 << 20;

struct InputPolicy {
  bool outlives_call = false;    // an array must then be copied
  int32_t read_files_below = 0;  // bytes; other files are decoded from their path
  Complaint no_memory = {};
  Complaint short_read = {};
  Complaint no_record = {"CreateDecInfo Error"};
};

class JpegSource {
 public:
  JpegSource(JNIEnv* env, jstring path) : given_(path), path_(env, path), array_(env, nullptr) {}
  JpegSource(JNIEnv* env, jbyteArray data, jint offset, jint length)
      : given_(data),
        path_(env, nullptr),
        array_(env, data),
        bytes_(array_.range(offset, length)) {}

  // False when Java passed null.
  bool given() const { return given_; }

  // Null for an array.
  const char* path() const { return path_.c_str(); }

  // Empty for a file, and for a range that does not lie inside its array.
  std::span<const uint8_t> bytes() const { return bytes_; }

  // A request that is not parsed yet, or null.
  RequestPtr open(const InputPolicy& policy, PixelFormat format = 0, DecOption option = 0) const;

  // Reads the header of a request over this source, and logs a failure.
  bool parse(DecInfo& info) const;

 private:
  RequestPtr open_file(const InputPolicy& policy, PixelFormat format, DecOption option) const;
  RequestPtr open_array(const InputPolicy& policy, PixelFormat format, DecOption option) const;

  bool given_;
  Utf8String path_;
  PinnedArray<const uint8_t> array_;
  std::span<const uint8_t> bytes_;
};

}  // namespace xjpeg::jni
