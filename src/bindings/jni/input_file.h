// A file that a native sizes and perhaps reads whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "xjpeg/api.h"

// In bytes. 0, with a log line, for a file that is empty, unreadable or of 2 GiB or more.
XJPEG_API int getFileSize(const char* path);

namespace xjpeg::jni {

class InputFile {
 public:
  explicit InputFile(const char* path) : file_(path ? std::fopen(path, "rb") : nullptr) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    if (file_) std::fclose(file_);
  }

  explicit operator bool() const { return file_ != nullptr; }

  // 0 when it is unknown or does not fit an int.
  int32_t size() const;

  // Fills all of `bytes` from the start of the file, or fails.
  bool read_start(std::span<uint8_t> bytes) const;

 private:
  FILE* file_;
};

}  // namespace xjpeg::jni
