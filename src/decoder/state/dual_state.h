// What a DC pre-pass over a chunk of a scan leaves for the pass that makes the picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoder/state/scan_info.h"
#include "platform/memory.h"

namespace xjpeg {

// One MCU: its DC differences, and where the reader stood after it, as in an EntropySnapshot.
struct DualMcuRecord {
  uint32_t position;
  uint8_t bit_buffer;
  uint8_t bit_count;
  bool insufficient;
  std::array<int16_t, kMaxBlocksInMcu> dc_diff;
};

struct DualState {
  // In a scanner: the first `count` entries of the table are written.
  Buffer<DualMcuRecord> table;
  size_t count = 0;

  // In the pass that makes the picture: a finished scanner's records, less those that lie behind.
  std::span<const DualMcuRecord> records;
  bool in_step = false;     // the pass stands after the first record, and its reader lags behind
  uint32_t mcus_taken = 0;  // from records, so far
  // While in step: the record after which the pass stood when it fell into step. The MCUs taken
  // since count at the hand-back.
  const DualMcuRecord* step_from = nullptr;
};

}  // namespace xjpeg
