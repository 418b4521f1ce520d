// One scan: its SOS header (T.81 B.2.3), the layout of its MCUs, and where its data goes on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoder/state/entropy_state.h"
#include "decoder/state/frame.h"
#include "decoder/state/huffman_tables.h"

namespace xjpeg {

inline constexpr int kMaxScans = 30;
inline constexpr int kMaxBlocksInMcu = 10;

// The coefficients of one block in natural order, not dequantised.
using Block = int16_t;

// Decodes one MCU into blocks[0 .. blocks_in_mcu). Returns 1, or 0 when the input ends or fails.
using McuDecodeFn = int (*)(JpegInfo* ji, Block** blocks);

struct ScanComponent {
  uint8_t index = 0;  // position in the frame
  uint8_t dc_tbl_no = 0;
  uint8_t ac_tbl_no = 0;
};

struct ScanHeader {
  int comps_in_scan = 0;
  std::array<ScanComponent, kMaxComponents> comp;
  int Ss = 0;  // first and last zig-zag position of the band
  int Se = 0;
  int Ah = 0;  // the bit that an earlier scan reached, 0 in a first scan
  int Al = 0;  // the bit that this scan reaches
  uint16_t restart_interval = 0;

  std::span<const ScanComponent> components() const {
    return {comp.data(), static_cast<size_t>(comps_in_scan)};
  }
  bool interleaved() const { return comps_in_scan > 1; }
  bool codes_dc() const { return Ss == 0 && Ah == 0; }  // with a Huffman table, that is
  bool codes_ac() const { return Se != 0; }
};

struct McuBlock {
  const DerivedTbl* dc_table = nullptr;
  const DerivedTbl* ac_table = nullptr;
  uint8_t component = 0;  // position in the frame
  uint8_t predictor = 0;  // position in the scan
  uint8_t x = 0;          // among the component's blocks of this MCU
  uint8_t y = 0;
  uint8_t mcu_width = 0;  // the component's blocks across one MCU
  // Where the decoders that note it found the last coefficient of this block of the MCU just
  // decoded, as a row-major index, in zig-zag order after every other. Every decoder that stores
  // whole blocks for the walk's transforms notes it where kNamesLastCoefficients says so, since
  // the walk takes a block whose last lies in the corner's first diagonals for one that has
  // nothing outside the corner; the blocks that no decoder writes are empty, and any transform
  // suits them. It fills the padding after the fields above.
  uint8_t last_coefficient = 0;
};

struct ScanInfo {
  ScanHeader header;
  Size mcus;           // in the whole scan
  Size mcus_per_imcu;  // 1 x 1 when interleaved, else the component's sampling factors
  int blocks_in_mcu = 0;
  std::array<McuBlock, kMaxBlocksInMcu> block;
  bool has_tables = false;  // every Huffman table that the scan needs was defined
  EntropySnapshot resume;
  // The data has ended too early and for good: from this iMCU row on, the scan adds nothing and has
  // no entries in a region map.
  int empty_from = INT32_MAX;

  std::span<const McuBlock> blocks() const {
    return {block.data(), static_cast<size_t>(blocks_in_mcu)};
  }
  std::span<McuBlock> blocks() { return {block.data(), static_cast<size_t>(blocks_in_mcu)}; }
};

}  // namespace xjpeg
