// The DC pre-pass over one chunk of a scan's data; entropy/dual_pass.h says what it is good for.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "xjpeg/api.h"

namespace xjpeg {

class ChunkMerger;

// Input offsets.
struct Chunk {
  uint32_t begin = 0;
  uint32_t end = 0;
};

struct ChunkTask {
  JpegInfo* scanner = nullptr;
  ChunkMerger* merger = nullptr;
  DecInfo* dec_info = nullptr;  // the record of the picture, whose cancel word stops the scanner
  Chunk chunk;
};

// These return 0.

// Fills the scanner's table with the MCUs of the task's chunk, and those that complete its last
// row.
XJPEG_API int32_t scan_jpeg(ChunkTask* task);

// Passes over all the rows that the task's scanner has left, without making records.
XJPEG_API int32_t scan_jpeg_mid_point(ChunkTask* task);

// A pass with its own input and table, over the scan of another pass, which must outlive it.
class ChunkScanner {
 public:
  // False when memory runs out or the input cannot be opened again.
  [[nodiscard]] bool open(const JpegInfo& master);

  // From any thread: ends the scan of this chunk at its next row, and of any later one at once.
  void stop() { store_shared(record_->cancel, XJPEG_CANCELLED); }

  ChunkTask task;

 private:
  DecInfoPtr record_;
  JpegInfoPtr pass_;
};

// What the last scan of the task has recorded.
inline std::span<const DualMcuRecord> records_of(const ChunkTask& task) {
  return task.scanner->dual.table.span().first(task.scanner->dual.count);
}

}  // namespace xjpeg
