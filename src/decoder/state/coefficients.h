// The coefficients between the Huffman decoder and the inverse DCT.
#pragma once

#include <array>
#include <cstdint>

#include "decoder/state/frame.h"
#include "decoder/state/region_map.h"
#include "decoder/state/scan_info.h"
#include "platform/memory.h"

namespace xjpeg {

// Bit k is set when the AC coefficient at zig-zag position k is not zero.
using CoefficientMask = uint64_t;

constexpr CoefficientMask band_mask(int first, int last) {
  return (CoefficientMask{2} << last) - (CoefficientMask{1} << first);
}

// One component's share of an iMCU row of a progressive frame: v_samp rows of `stride` blocks.
struct CoefficientRow {
  VectorBuffer<Block> blocks;
  Buffer<CoefficientMask> masks;  // one for each block
  int first_col = 0;              // block column of the frame at which each row begins
  int stride = 0;

  size_t index(int col, int row) const { return row * stride + (col - first_col); }
  Block* block(size_t index) const { return &blocks[index * kBlockSize]; }
};

// The MCU that is being decoded, and the buffers of the walk over MCUs.
struct iMcuState {
  int input_imcu_row = 0;
  int mcu_rows = 0;  // of the current scan in this iMCU row
  int mcu_col = 0;
  int first_snapshot = 0;           // of the current scan
  RegionMapRow* map_row = nullptr;  // the snapshots of this MCU row, or null without maps
  // In a run of MCUs that are only passed over: the column at which the run ends, and the one up to
  // which a jump to the next restart marker has already passed it.
  int skip_end = 0;
  int passed_end = 0;
  CoefficientMask* nonzero = nullptr;  // of the block that a progressive AC scan is decoding

  VectorBuffer<Block> mcu_blocks;                        // kMaxBlocksInMcu blocks
  std::array<CoefficientRow, kMaxComponents> prog_rows;  // progressive frames only
  std::array<Buffer<int32_t>, kMaxComponents> dc_sums;   // scales below 1/8 only
};

}  // namespace xjpeg
