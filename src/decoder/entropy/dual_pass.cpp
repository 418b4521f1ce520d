#include "decoder/entropy/dual_pass.h"

#include <algorithm>

#include "decoder/entropy/mcu_frame.h"
#include "decoder/entropy/sequential.h"
#include "decoder/entropy/sequential_block.h"

namespace xjpeg {
namespace {

template <int kSkipWidth>
XJPEG_INLINE bool record_differences_by(JpegInfo& ji) {
  BitReader reader(ji);
  int16_t* difference = ji.dual.table[ji.dual.count].dc_diff.data();
  for (const McuBlock& block : ji.scan.blocks()) {
    *difference++ = static_cast<int16_t>(reader.receive(reader.decode(*block.dc_table)));
    skip_ac<BitReader::kRefillsEveryOther, kSkipWidth>(reader, *block.ac_table, 1);
  }
  return reader.finish();
}

XJPEG_INLINE bool record_differences(JpegInfo& ji, Block**) {
  return skips_wide(ji) ? record_differences_by<kWideSkipBits>(ji)
                        : record_differences_by<kSkipBits>(ji);
}

XJPEG_INLINE bool decode_band(JpegInfo& ji, Block** blocks) {
  const ScanHeader& header = ji.scan.header;
  ScanProgress& progress = ji.entropy.progress;
  const int covered = std::min<int>(progress.eob_run, ji.scan.blocks_in_mcu);
  progress.eob_run = static_cast<uint16_t>(progress.eob_run - covered);
  BitReader reader(ji);
  for (int b = covered; b < ji.scan.blocks_in_mcu; ++b) {
    const McuBlock& block = ji.scan.block[b];
    blocks[b][0] = static_cast<Block>(decode_dc(reader, block, progress) << header.Al);
    if (header.codes_ac()) decode_ac(reader, *block.ac_table, header.Ss + 1, header.Se, blocks[b]);
  }
  return reader.finish();
}

// Orders places in the data. `bit_count` bits of the byte before `position` are still unread.
template <class Place>
int64_t bit_offset(const Place& place) {
  return int64_t{place.position} * 8 - place.bit_count;
}

// Drops the records that the reader has passed, and looks whether it stands right after one, from
// which it then goes in step.
bool find_step(JpegInfo& ji) {
  DualState& dual = ji.dual;
  std::span<const DualMcuRecord>& records = dual.records;
  if (records.empty() || ji.imcu.mcu_col % ji.region.map_interval != 0 ||
      ji.entropy.progress.insufficient || records_snapshots(ji)) {
    return false;
  }
  const DataPlace here = place_in_data(ji);
  while (!records.empty() && bit_offset(records.front()) < bit_offset(here)) {
    records = records.subspan(1);
  }
  // The bits can differ where the pre-pass began inside a stuffed pair of bytes.
  dual.in_step = records.size() > 1 && bit_offset(records.front()) == bit_offset(here) &&
                 records.front().bit_buffer == here.bit_buffer && !records.front().insufficient;
  dual.step_from = records.data();
  return dual.in_step;
}

// Brings the reader and the counts that every MCU moves up to the last record taken.
void hand_back(JpegInfo& ji, const DualMcuRecord& record) {
  DualState& dual = ji.dual;
  const auto taken = static_cast<uint32_t>(&record - dual.step_from);
  ScanProgress progress = ji.entropy.progress;
  progress.insufficient = record.insufficient;
  progress.restarts_to_go = static_cast<uint16_t>(progress.restarts_to_go - taken);
  restore_snapshot(ji, {record.position, progress, record.bit_buffer, record.bit_count});
  dual.mcus_taken += taken;
  dual.in_step = false;
}

// Takes the next MCU from its record, and calls `keep(block index, DC term)` for its blocks.
template <class Keep>
XJPEG_INLINE void take_record(JpegInfo& ji, Keep keep) {
  DualState& dual = ji.dual;
  dual.records = dual.records.subspan(1);
  const DualMcuRecord& record = dual.records.front();
  for (int b = 0; b < ji.scan.blocks_in_mcu; ++b) {
    int16_t& predictor = ji.entropy.progress.last_dc_val[ji.scan.block[b].predictor];
    predictor = static_cast<int16_t>(predictor + record.dc_diff[b]);
    keep(b, predictor);
  }
  if (ji.imcu.mcu_col + 1 >= ji.imcu.skip_end || dual.records.size() == 1 || record.insufficient) {
    hand_back(ji, record);
  }
}

}  // namespace

// The predictors are left alone: a pre-pass that begins in the middle cannot know them.
int DORVJ_DecodeMcuDualDecodeDC(JpegInfo* ji) {
  DualState& dual = ji->dual;
  if (dual.count >= dual.table.size() || !decode_mcu<record_differences>(ji, nullptr)) return 0;
  const DataPlace after = place_in_data(*ji);
  DualMcuRecord& record = dual.table[dual.count++];
  record.position = after.position;
  record.bit_buffer = after.bit_buffer;
  record.bit_count = after.bit_count;
  record.insufficient = ji->entropy.progress.insufficient;
  return dual.count < dual.table.size();
}

int DORVJ_DecodeMcu_8to1_dual(JpegInfo* ji, Block** blocks) {
  if (!ji->dual.in_step && !find_step(*ji)) return decode_dc_terms(ji, blocks);
  take_record(*ji, [&](int b, int16_t dc) { blocks[b][0] = dc; });
  return 1;
}

int DORVJ_DecodeMcu_skip_dual(JpegInfo* ji, Block** blocks) {
  if (!ji->dual.in_step && !find_step(*ji)) return DORVJ_SkipMcuDual(ji, blocks);
  take_record(*ji, [](int, int16_t) {});
  return 1;
}

int DORVJ_SkipMcuDual(JpegInfo* ji, Block** blocks) {
  return DORVJ_DecodeMcuScan(ji, blocks, /*defer_valid=*/1);
}

int DORVJ_DecodeMcu_1to1_dual(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<decode_mcu<decode_band>>(ji, blocks);
}

}  // namespace xjpeg
