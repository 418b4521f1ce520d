// What the marker parser has met so far. Later segments replace the tables of earlier ones.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoder/state/frame.h"
#include "decoder/state/huffman_tables.h"

namespace xjpeg {

struct MarkerState {
  bool saw_sos = false;
  bool saw_dht = false;
  bool saw_dqt = false;
  bool saw_app0 = false;
  std::optional<uint8_t> adobe_transform;
  uint16_t restart_interval = 0;
  std::array<std::optional<QuantTable>, kTableSlots> quant_tbl;
  std::array<std::optional<HuffTbl>, kTableSlots> dc_huff_tbl;
  std::array<std::optional<HuffTbl>, kTableSlots> ac_huff_tbl;
};

}  // namespace xjpeg
