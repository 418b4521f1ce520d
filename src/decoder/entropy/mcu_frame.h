// What every MCU decoder does around its blocks: restarts, empty MCUs and region snapshots.
#pragma once

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/restart.h"
#include "decoder/entropy/scan_data.h"
#include "decoder/state/jpeg_info.h"
#include "kernels/cpu.h"

namespace xjpeg {

// False when a restart is due and the input ends before its marker.
XJPEG_INLINE bool restart_if_due(JpegInfo& ji) {
  return ji.scan.header.restart_interval == 0 || ji.entropy.progress.restarts_to_go != 0 ||
         DORVJ_ProcessRestartMarker(&ji);
}

// Runs `DecodeBlocks(ji, blocks)` for an MCU that has data; an empty MCU leaves its blocks alone.
template <bool (*DecodeBlocks)(JpegInfo&, Block**)>
XJPEG_INLINE int frame_mcu(JpegInfo* ji, Block** blocks) {
  if (!restart_if_due(*ji)) return 0;
  --ji->entropy.progress.restarts_to_go;
  return ji->entropy.progress.insufficient || DecodeBlocks(*ji, blocks);
}

// An MCU decoder, in the form that suits the processor.
template <bool (*DecodeBlocks)(JpegInfo&, Block**)>
inline int decode_mcu(JpegInfo* ji, Block** blocks) {
  return vectorized<frame_mcu<DecodeBlocks>>(ji, blocks);
}

// Decodes a block's DC difference and returns the new predictor, of which only 16 bits count.
XJPEG_INLINE int16_t decode_dc(BitReader& reader, const McuBlock& block, ScanProgress& progress) {
  int16_t& predictor = progress.last_dc_val[block.predictor];
  predictor = static_cast<int16_t>(predictor + reader.receive(reader.decode(*block.dc_table)));
  return predictor;
}

inline bool records_snapshots(const JpegInfo& ji) {
  return ji.imcu.map_row && ji.region.role == RegionRole::kNone;
}

// Adds the state before this MCU to the region map, if the map's row wants it next.
inline void record_snapshot(JpegInfo& ji) {
  if (!records_snapshots(ji)) return;
  RegionMapRow& row = *ji.imcu.map_row;
  if (ji.imcu.mcu_col == row.filled * ji.region.map_interval) {
    row.entries[row.filled++] = take_snapshot(ji);
  }
}

// Enters the scan at this MCU, if it lies in a column of the region map. False without an entry.
inline bool enter_from_map(JpegInfo& ji) {
  if (ji.imcu.mcu_col % ji.region.map_interval != 0) return true;
  const int column = ji.imcu.mcu_col / ji.region.map_interval;
  if (!ji.imcu.map_row || column >= ji.imcu.map_row->filled) return false;
  restore_snapshot(ji, ji.imcu.map_row->entries[column]);
  return true;
}

// The map-building and the region form of an MCU decoder: one adds the snapshot before the MCU to
// the region map, the other enters the scan from the map's snapshot.
template <McuDecodeFn kDecode>
inline int recording_snapshots(JpegInfo* ji, Block** blocks) {
  record_snapshot(*ji);
  return kDecode(ji, blocks);
}

template <McuDecodeFn kDecode>
inline int entering_from_map(JpegInfo* ji, Block** blocks) {
  return enter_from_map(*ji) && kDecode(ji, blocks);
}

}  // namespace xjpeg
