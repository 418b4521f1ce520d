// The same bytes behind each kind of input that a decode record takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "decoder/frontend/dec_record.h"
#include "platform/source_reader.h"
#include "support/files.h"
#include "support/guarded_buffer.h"
#include "support/memory_stream.h"

namespace xjpeg::testing {

// Puts one byte string behind five kinds of input, so that a test can run the same query on each.
// AnyInput builds the backing buffer, file or stream for the chosen kind, makes a decode record
// over it and owns both; info() lends the record, and reader() opens a fresh reader on its input.
// The enum values index kNames in name_of, so the two must keep the same order.
enum class InputKind {
  kMemory,
  kPath,
  kFile,
  kStream,      // with short reads
  kBareStream,  // of unknown size, and with a read callback only: good for one pass
};

// For tests that read one input several times, which kBareStream cannot serve without its rewind
// callback.
inline constexpr InputKind kSeekableInputs[] = {InputKind::kMemory, InputKind::kPath,
                                                InputKind::kFile, InputKind::kStream};
inline constexpr InputKind kAllInputs[] = {InputKind::kMemory, InputKind::kPath, InputKind::kFile,
                                           InputKind::kStream, InputKind::kBareStream};

inline const char* name_of(InputKind kind) {
  constexpr const char* kNames[] = {"memory", "path", "FILE", "stream", "bare stream"};
  return kNames[static_cast<int>(kind)];
}

class AnyInput {
 public:
  explicit AnyInput(const Bytes& bytes, InputKind kind = InputKind::kMemory) {
    info_.reset(create(bytes, kind));
  }

  DecInfo* info() const { return info_.get(); }

  // A failed open is recorded as a test failure, but the reader is returned all the same.
  OwnedReader reader(uint32_t start = 0) const {
    OwnedReader result;
    EXPECT_EQ(result.open(*info_->io, start), OwnedReader::Opened::kOk);
    return result;
  }

 private:
  DecInfo* create(const Bytes& bytes, InputKind kind) {
    const auto size = static_cast<int32_t>(bytes.size());
    if (kind == InputKind::kMemory) {
      return TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, memory_.emplace(bytes).data(), size, 0, 0);
    }
    if (kind == InputKind::kPath) {
      return TOVEKDORV_CreateDecInfo(XJPEG_IO_PATH, on_disk_.emplace(bytes).path(), 0, 0, 0);
    }
    if (kind == InputKind::kFile) {
      file_.reset(std::fopen(on_disk_.emplace(bytes).path(), "rb"));
      std::fseek(file_.get(), 3, SEEK_SET);  // readers must not depend on where it stands
      return TOVEKDORV_CreateDecInfo(XJPEG_IO_FILE, file_.get(), size, 0, 0);
    }
    // Reads are capped at 1001 bytes, so larger requests need several calls.
    MemoryStream& stream = stream_.emplace(bytes, StreamOptions{.max_read = 1001});
    const bool bare = kind == InputKind::kBareStream;
    return TOVEKDORV_CreateDecInfoWithStream(&stream, bare ? 0 : size, MemoryStream::read,
                                             bare ? nullptr : MemoryStream::skip,
                                             bare ? nullptr : stream.rewind_callback(), 0, 0);
  }

  struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
  };

  // The backing objects stand before info_, because members are destroyed in reverse order: the
  // record has to go while its source still exists.
  std::optional<GuardedBuffer> memory_;
  std::optional<TempFile> on_disk_;
  std::unique_ptr<FILE, CloseFile> file_;
  std::optional<MemoryStream> stream_;
  DecInfoPtr info_;
};

}  // namespace xjpeg::testing
