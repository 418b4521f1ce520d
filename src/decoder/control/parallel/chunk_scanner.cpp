/*
 * Runs through a scan's entropy-coded data to record its MCUs ahead of the pass that makes the
 * picture, or merely to pass over rows. ChunkScanner::open builds a pass with its own input from
 * the master's frame and scan. For each chunk, scan_jpeg then places that pass at the first byte
 * and goes on row by row.
 */
#include "decoder/control/parallel/chunk_scanner.h"

#include <algorithm>

#include "decoder/control/region/map_build.h"
#include "decoder/control/setup/request.h"
#include "decoder/entropy/scan_data.h"

namespace xjpeg {
namespace {

// What a chunk holds beyond this, or beyond half the picture, is left to the master.
constexpr int kMaxRecords = 70000;

bool scan_row(const ChunkTask& task, ScanMode mode) {
  // Either word ends the scan: the picture's own, or the scanner's, which ChunkScanner::stop sets.
  if (is_cancelled(*task.dec_info) || is_cancelled(*task.scanner->dec_info)) return false;
  uint32_t rows = 0;
  return DORVJ_ProcessDataScan(task.scanner, &rows, mode == kRecordDc, mode) ==
         DecodeStatus::kRowDone;
}

// Asked only between rows, so the last row may run past chunk.end.
bool has_more(const JpegInfo& scanner, Chunk chunk) {
  return !scanner.entropy.stopped() && scanner.dual.count < scanner.dual.table.size() &&
         place_in_data(scanner).position < chunk.end;
}

}  // namespace

int32_t scan_jpeg(ChunkTask* task) {
  if (!task || !task->scanner || !task->dec_info) return 0;
  JpegInfo& scanner = *task->scanner;
  // Starting again at 0 overwrites the records of the chunk before, so those must be merged first.
  scanner.dual.count = 0;
  scanner.imcu.input_imcu_row = 0;
  restore_snapshot(scanner, {.position = task->chunk.begin, .progress = {}});
  while (has_more(scanner, task->chunk) && scan_row(*task, kRecordDc)) {
  }
  return 0;
}

int32_t scan_jpeg_mid_point(ChunkTask* task) {
  if (!task || !task->scanner || !task->dec_info) return 0;
  const JpegInfo& scanner = *task->scanner;
  while (scanner.imcu.input_imcu_row < scanner.frame.total_imcu_rows() &&
         scan_row(*task, kRecordMap)) {
  }
  return 0;
}

bool ChunkScanner::open(const JpegInfo& master) {
  record_.reset(DORVJ_CreateTemporaryDecInfo(master.dec_info, 0, 0, 0, 0, 1));
  Owned<DecodeInput> input = record_ ? open_image(*record_) : nullptr;
  if (!input) return false;
  pass_ = make_jpeg_info(*record_, &input->reader);
  if (!pass_) return false;
  // The pass reads through a pointer into this input, so it takes over the ownership to keep it
  // alive.
  pass_->own_input = std::move(input);
  pass_->options.no_output = true;
  pass_->frame = master.frame;
  pass_->scan = master.scan;
  task.scanner = pass_.get();
  task.dec_info = master.dec_info;
  const Size mcus = master.scan.mcus;
  // For 100x80 MCUs that is 4000 records; from 140000 MCUs on, the cap holds.
  return pass_->dual.table.allocate(std::min(mcus.width * mcus.height / 2, kMaxRecords));
}

}  // namespace xjpeg
