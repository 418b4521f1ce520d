// The MCUs of a scan: their geometry, the walk over them, and the restart markers between them.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// Lays out the MCUs of the scan's components. Returns 1, or 0 when an MCU has too many blocks.
XJPEG_API int __zem_jpeg_enc_setup_scan(JEInfo* je);

// Counts the rows that iMCU row `coef.imcu_row_num` has inside the picture. Returns 1.
XJPEG_API int __zem_jpeg_enc_setup_imcu(JEInfo* je);

inline bool has_rows_left(const JEInfo& je) {
  return je.coef.imcu_row_num < je.frame.total_imcu_rows;
}

inline void next_imcu_row(JEInfo& je) {
  ++je.coef.imcu_row_num;
  __zem_jpeg_enc_setup_imcu(&je);
}

// The component's coefficient rows, from the current iMCU row on.
inline BlockArry imcu_block_rows(const JEInfo& je, const EncComponentInfo& component) {
  const uint32_t first = je.frame.progressive ? je.coef.imcu_row_num * component.v_samp_factor : 0;
  return je.coef.blocks[component.component_index] + first;
}

// The state in which the entropy coder begins a scan.
inline EncWorkState entropy_at_start(const EncScan& scan, EncDest* dest) {
  return {.dest = dest,
          .last_dc_val = {},
          .restarts_left = scan.restart_interval,
          .next_restart_num = 0};
}

// The state in which it takes up a scan that is written as far as `mcu_row`. That row must begin a
// restart interval, and opens with its marker.
EncWorkState entropy_at_restart(const EncScan& scan, uint32_t mcu_row, EncDest* dest);

// Counts one MCU, and tells whether a restart marker must precede it.
inline bool restart_is_due(const EncScan& scan, EncWorkState& state) {
  if (scan.restart_interval == 0) return false;
  const bool due = state.restarts_left == 0;
  state.restarts_left = (due ? scan.restart_interval : state.restarts_left) - 1;
  return due;
}

// Writes the marker and starts the DC prediction afresh. `writer` is null when only counting.
inline void restart(EncWorkState& state, BitWriter* writer) {
  if (writer) writer->put_restart_marker(state.next_restart_num++);
  state.last_dc_val = {};
}

using McuCoder = int(JEInfo* je, int16_t* const* blocks);

// Runs `code_mcu` over the current iMCU row and moves on to the next. False as soon as it fails.
bool code_imcu_row(JEInfo& je, McuCoder* code_mcu);

}  // namespace xjpeg::enc
