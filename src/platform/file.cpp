// The wrappers around the C library's files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/log.h"
#include "xjpeg/os.h"

namespace {

// Opens, moves through, reads, writes and closes C library files. The TOVEKDORV_Os functions
// filter arguments or pass straight to the library; the shorter-named ones build on them and fix
// the mode, the element size and the failure value that the input layer expects.
bool is_directory(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

FILE* TOVEKDORV_OsFopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // fopen would succeed, and leave the failure to the first read.
  if (mode[0] == 'r' && is_directory(path)) return nullptr;
  FILE* file = std::fopen(path, mode);
  if (!file) xjpeg::log_info(xjpeg::kStatTag, "%s : %d open fail", path, errno);
  return file;
}

// Null gives -1 here, since fclose has no defined behaviour for it.
int TOVEKDORV_OsFclose(FILE* file) { return file ? std::fclose(file) : -1; }

int TOVEKDORV_OsFseek(FILE* file, long offset, int whence) {
  return std::fseek(file, offset, whence);
}

long TOVEKDORV_OsFtell(FILE* file) { return std::ftell(file); }

size_t TOVEKDORV_OsFread(void* buffer, size_t size, size_t count, FILE* file) {
  return std::fread(buffer, size, count, file);
}

size_t TOVEKDORV_OsFwrite(const void* buffer, size_t size, size_t count, FILE* file) {
  if (!buffer || size == 0 || count == 0 || !file) return static_cast<size_t>(-1);
  return std::fwrite(buffer, size, count, file);
}

FILE* TOVEKDORV_OpenFile(const char* path) {
  FILE* file = TOVEKDORV_OsFopen(path, "rb");
  // Failure becomes XJPEG_NO_FILE, the value open_path compares with.
  return file ? file : XJPEG_NO_FILE;
}

int TOVEKDORV_CloseFile(FILE* file) { return TOVEKDORV_OsFclose(file); }

long TOVEKDORV_SeekFile(FILE* file, long offset, int whence) {
  TOVEKDORV_OsFseek(file, offset, whence);
  return TOVEKDORV_OsFtell(file);
}

size_t TOVEKDORV_ReadFile(FILE* file, void* buffer, size_t count) {
  // Elements of one byte make the result a byte count, which read_file adds to its position.
  return TOVEKDORV_OsFread(buffer, 1, count, file);
}
