// Files for tests: whole reads, temporary files and the corpus.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace xjpeg::testing {

// Empty when the file cannot be read.
Bytes read_file(const std::string& path);

// A file with a name of its own, removed at the end of the scope.
class TempFile {
 public:
  explicit TempFile(std::span<const uint8_t> contents = {});
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const char* path() const { return path_.c_str(); }
  Bytes bytes() const { return read_file(path_); }

 private:
  std::string path_;
};

// The corpus is a folder of real files kept outside the repository and named by the environment
// variable XJPEG_CORPUS. Without it both functions return nothing, and a test skips.
std::string corpus_folder();

// The paths of the JPEG files anywhere below one of its subfolders, sorted. Once the variable is
// set, the test program stops if there are none, since a test that skipped would pass for nothing.
std::vector<std::string> corpus_files(const std::string& subfolder = "");

}  // namespace xjpeg::testing
