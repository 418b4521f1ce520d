// A file that a native sizes and perhaps reads whole.
#include "bindings/jni/input_file.h"

#include "bindings/jni/native.h"

using namespace xjpeg::jni;

// Leaves the position at the end, which is why read_start() seeks back first. A failed seek or
// tell gives 0, and so does an end of 2147483647; one byte less is the largest size reported.
int32_t InputFile::size() const {
  const long end = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : 0;
  return end > 0 && end < INT32_MAX ? static_cast<int32_t>(end) : 0;
}

// Needs an open file, as size() does.
bool InputFile::read_start(std::span<uint8_t> bytes) const {
  return std::fseek(file_, 0, SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

int getFileSize(const char* path) {
  if (!path) return 0;
  const InputFile file(path);
  if (!file) {
    xjpeg::log_error(kFactoryTag, "Error : can't file open in getFileSize : %s", path);
    return 0;
  }
  const int32_t size = file.size();
  if (size == 0) xjpeg::log_error(kFactoryTag, "Error : Illegal file open in getFileSize");
  return size;
}
