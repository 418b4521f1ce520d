/*
 * Reads files whole, makes temporary ones and lists the corpus. read_file() reports failure as an
 * empty result, while TempFile and corpus_files() go through require(), because a test cannot go
 * on without its input. An unset corpus variable is the one case in which corpus_files() returns
 * an empty list.
 */
#include "support/files.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/require.h"

namespace xjpeg::testing {
namespace {

namespace fs = std::filesystem;

// Case is ignored, so "A.JPG" counts too.
bool is_jpeg_name(const fs::path& path) {
  const std::string extension = path.extension();
  return strcasecmp(extension.c_str(), ".jpg") == 0 || strcasecmp(extension.c_str(), ".jpeg") == 0;
}

// Stops the program unless `folder` is one; a mistyped path is not an empty corpus.
void require_folder(const fs::path& folder) {
  std::error_code error;
  const char* fault = !fs::exists(folder, error)         ? "does not exist"
                      : !fs::is_directory(folder, error) ? "is not a folder"
                                                         : nullptr;
  require(!fault, ("XJPEG_CORPUS: " + folder.string() + " " + (fault ? fault : "")).c_str());
}

}  // namespace

// An empty file and an unreadable one give the same result.
Bytes read_file(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return {};
  Bytes bytes(size);
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) return {};
  return bytes;
}

TempFile::TempFile(std::span<const uint8_t> contents)
    : path_(fs::temp_directory_path() / "xjpeg-XXXXXX") {
  // mkstemp replaces the six X in place, so `path_` holds the final name afterwards. It also opens
  // the file, and the descriptor is closed below once the contents are written.
  const int descriptor = mkstemp(path_.data());
  require(descriptor >= 0, "cannot create a temporary file");
  // A write that comes short counts as a failure, too.
  require(contents.empty() ||
              write(descriptor, contents.data(), contents.size()) == std::ssize(contents),
          "cannot write a temporary file");
  close(descriptor);
}

TempFile::~TempFile() { unlink(path()); }

std::string corpus_folder() {
  const char* folder = std::getenv("XJPEG_CORPUS");
  return folder ? folder : "";
}

std::vector<std::string> corpus_files(const std::string& subfolder) {
  std::vector<std::string> paths;
  if (corpus_folder().empty()) return paths;
  const fs::path folder = corpus_folder() + "/" + subfolder;
  // The root is checked before the subfolder, so that a mistyped variable is reported as such.
  require_folder(corpus_folder());
  require_folder(folder);
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file() && is_jpeg_name(entry->path())) paths.push_back(entry->path());
  }
  require(!paths.empty(), ("XJPEG_CORPUS has no JPEG files in " + folder.string()).c_str());
  // Directory order is unspecified; sorting makes runs comparable.
  std::ranges::sort(paths);
  return paths;
}

}  // namespace xjpeg::testing
