// Opening and closing input records and their windows.
#include <cstring>

#include "platform/error.h"
#include "platform/io.h"
#include "platform/memory.h"

// Builds an input record for a path, an open file, memory or a stream, and takes it down again.
// TOVEKDORV_Open_IO fills in the common fields, lets open_source choose by type, and hands the
// record over only if that succeeds. The caller then owns it until TOVEKDORV_Close_IO. Windows are
// obtained and released separately, by the type of the record.
static_assert(sizeof(void*) != 4 || sizeof(IoRecord) == 44);

namespace xjpeg {
namespace {

bool fail(DecodeError error) {
  set_decode_error(error);
  return false;
}

Owned<IoRecord> make_record(IoType type, int32_t size) {
  Owned<IoRecord> io = make_owned<IoRecord>();
  if (!io) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return nullptr;
  }
  io->type = type;
  io->size = size;
  io->window_size = XJPEG_IO_WINDOW_SIZE;
  return io;
}

// Fails for a pipe, and for a file whose size does not fit a position.
bool measure_unless_sized(IoRecord& io) {
  // A positive size from the caller is taken as it is; zero or less asks for measuring.
  if (io.size > 0) return true;
  io.size = TOVEKDORV_Seek_IO(&io, 0, XJPEG_SEEK_END);
  return io.size >= 0 && TOVEKDORV_Seek_IO(&io, 0, XJPEG_SEEK_SET) == 0;
}

bool open_path(IoRecord& io, char* path) {
  FILE* file = TOVEKDORV_OpenFile(path);
  if (file == XJPEG_NO_FILE) return fail(XJPEG_ERROR_CANNOT_OPEN);
  // Set before the steps that can fail, so that release_source finds the file to close.
  io.file = file;
  io.source = path;
  return measure_unless_sized(io) && (copy_path(io) || fail(XJPEG_ERROR_OUT_OF_MEMORY));
}

bool open_file(IoRecord& io, FILE* file) {
  if (!file) return fail(XJPEG_ERROR_CANNOT_OPEN);
  io.file = file;
  io.file_start = TOVEKDORV_Seek_IO(&io, 0, XJPEG_SEEK_CUR);
  // The seek left the file's own offset in position. A file handed over at byte 100 gets
  // file_start 100 and position 0.
  io.position = 0;
  return measure_unless_sized(io);
}

bool open_memory(IoRecord& io, void* buffer) {
  if (!buffer || io.size <= 0) return fail(XJPEG_ERROR_EMPTY_INPUT);
  io.source = buffer;
  return true;
}

bool open_source(IoRecord& io, void* source) {
  if (io.type == XJPEG_IO_PATH) return open_path(io, static_cast<char*>(source));
  if (io.type == XJPEG_IO_FILE) return open_file(io, static_cast<FILE*>(source));
  if (is_in_memory(io)) return open_memory(io, source);
  return fail(XJPEG_ERROR_UNSUPPORTED_INPUT);
}

void release_source(IoRecord& io) {
  // The file of an XJPEG_IO_FILE record was opened by the caller and stays open.
  if (io.type != XJPEG_IO_PATH) return;
  TOVEKDORV_OsFree(io.path_copy);
  TOVEKDORV_CloseFile(io.file);
}

}  // namespace

bool copy_path(IoRecord& io) {
  const size_t bytes = std::strlen(static_cast<const char*>(io.source)) + 1;
  io.path_copy = static_cast<char*>(TOVEKDORV_OsMalloc(bytes));
  if (io.path_copy) std::memcpy(io.path_copy, io.source, bytes);
  return io.path_copy != nullptr;
}

}  // namespace xjpeg

using namespace xjpeg;

IoRecord* TOVEKDORV_Open_IO(IoType type, const void* source, int32_t size) {
  Owned<IoRecord> io = make_record(type, size);
  if (!io) return nullptr;
  if (open_source(*io, const_cast<void*>(source))) return io.release();
  // Must run while `io` still holds the record, whose fields name what to release.
  release_source(*io);
  return nullptr;
}

// Runs no callback and measures nothing: a seek from the end counts from `size` as given.
IoRecord* TOVEKDORV_Open_Stream(void* user, IoReadFn read, IoSkipFn skip, IoRewindFn rewind,
                                int32_t size) {
  Owned<IoRecord> io = make_record(XJPEG_IO_STREAM, size);
  if (!io) return nullptr;
  io->source = user;
  io->read = read;
  io->skip = skip;
  io->rewind = rewind;
  return io.release();
}

int TOVEKDORV_Close_IO(IoRecord* io) {
  if (!io || !(is_in_memory(*io) || is_in_file(*io) || io->type == XJPEG_IO_STREAM)) return 0;
  release_source(*io);
  TOVEKDORV_OsFree(io);
  return 1;
}

uint8_t* DORVJ_AllocateStreamBuffer(const IoRecord* io) {
  return static_cast<uint8_t*>(
      io->type == XJPEG_IO_MEMORY ? io->source : TOVEKDORV_OsMalloc(XJPEG_IO_WINDOW_SIZE));
}

// Repeats the type test of DORVJ_AllocateStreamBuffer, because a memory record's window is the
// input itself. The record must therefore still be open.
void DORVJ_ReleaseStreamBuffer(const IoRecord* io, uint8_t* window) {
  if (window && io->type != XJPEG_IO_MEMORY) TOVEKDORV_OsFree(window);
}
