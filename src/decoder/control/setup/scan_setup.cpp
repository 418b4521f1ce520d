/*
 * Turns a parsed scan header into the state that MCU decoding starts from. describe_scan() does
 * the shared work and stops at the first step that fails: it checks a progressive header, fixes
 * the quantisers of the components, derives the Huffman tables and lists the blocks of one MCU.
 * The normal entry points then record and restore a snapshot at the reader's offset, while the
 * MidPoint ones leave the reader alone. The InitDecBeforeScan pair wraps either set-up with the
 * multiplier tables and the buffers.
 */
#include "decoder/control/setup/scan_setup.h"

#include <algorithm>

#include "decoder/entropy/derived_tables.h"
#include "decoder/entropy/scan_data.h"
#include "decoder/output/output_stage.h"

namespace xjpeg {
namespace {

constexpr int kMaxPointTransform = 13;

using PrepareTableFn = decltype(&DORVJ_PrepareDerivedTbl);

// Some encoders number their only table wrongly: where table 0 is missing, the first table that
// there is serves all the numbers below it.
const QuantTable* find_quantisers(const JpegInfo& ji, int number) {
  const auto& tables = ji.marker_state.quant_tbl;
  // With only table 1 present, number 0 gets table 1, but number 2 gets null, since a table never
  // serves numbers above its own.
  if (tables[number]) return &*tables[number];
  const auto first = std::ranges::find_if(tables, &std::optional<QuantTable>::has_value);
  const bool serves = first != tables.end() && first - tables.begin() > number;
  return serves ? &**first : nullptr;
}

bool latch_quantisers(JpegInfo& ji) {
  for (const ScanComponent& member : ji.scan.header.components()) {
    ComponentInfo& component = ji.frame.comp_info[member.index];
    // A component keeps the table of its first scan, even if that number is redefined before a
    // later one.
    if (component.scanned) continue;
    const QuantTable* quantisers = find_quantisers(ji, component.quant_tbl_no);
    if (!quantisers) return false;
    component.quantisers = *quantisers;
    component.scanned = true;
  }
  return true;
}

// Only the tables that the scan reads. Those of earlier scans stay as they are, for the replay.
bool derive_tables(JpegInfo& ji, PrepareTableFn prepare) {
  const ScanHeader& header = ji.scan.header;
  EntropyState& entropy = ji.entropy;
  entropy.dc_derived = entropy.ac_derived = {};
  ji.scan.has_tables = true;
  const auto derive = [&](bool is_dc, int number) {
    DerivedTbl*& slot = (is_dc ? entropy.dc_derived : entropy.ac_derived)[number];
    // A slot filled for an earlier component of this scan is reused, so components that share a
    // number derive it once.
    if (!slot && !prepare(&ji, is_dc, number, &slot, &entropy)) return false;
    // `prepare` may succeed and leave the slot null. That is no failure here, only has_tables
    // turns false.
    ji.scan.has_tables &= slot != nullptr;
    return true;
  };
  return std::ranges::all_of(header.components(), [&](const ScanComponent& member) {
    return (!header.codes_dc() || derive(true, member.dc_tbl_no)) &&
           (!header.codes_ac() || derive(false, member.ac_tbl_no));
  });
}

// T.81 A.2: a scan of one component has one block in each MCU, whatever its sampling factors.
bool lay_out_mcus(JpegInfo& ji) {
  ScanInfo& scan = ji.scan;
  const Frame& frame = ji.frame;
  const bool interleaved = scan.header.interleaved();
  const ComponentInfo& first = frame.comp_info[scan.header.comp[0].index];
  scan.mcus = interleaved ? Size{frame.total_imcu_cols(), frame.total_imcu_rows()}
                          : frame.size_in_blocks(first);
  // For a lone component with 2x2 sampling, four one-block MCUs make up an iMCU.
  scan.mcus_per_imcu = interleaved ? Size{1, 1} : Size{first.h_samp, first.v_samp};

  scan.blocks_in_mcu = 0;
  for (uint8_t position = 0; const ScanComponent& member : scan.header.components()) {
    const uint8_t across = interleaved ? frame.comp_info[member.index].h_samp : 1;
    const uint8_t down = interleaved ? frame.comp_info[member.index].v_samp : 1;
    // Tested before the entries are written, so the list never outgrows kMaxBlocksInMcu. Sampling
    // of 2x2, 1x1 and 1x1 gives 4 + 1 + 1 = 6 blocks.
    if (scan.blocks_in_mcu + across * down > kMaxBlocksInMcu) return false;
    for (uint8_t y = 0; y < down; ++y) {
      for (uint8_t x = 0; x < across; ++x) {
        // A table that the scan does not read is null here. `index` counts in the frame,
        // `position` in the scan.
        scan.block[scan.blocks_in_mcu++] = {ji.entropy.dc_derived[member.dc_tbl_no],
                                            ji.entropy.ac_derived[member.ac_tbl_no],
                                            member.index,
                                            position,
                                            x,
                                            y,
                                            across};
      }
    }
    ++position;
  }
  return true;
}

DecodeStatus describe_scan(JpegInfo& ji, PrepareTableFn prepare) {
  const bool valid = !ji.frame.progressive() || is_valid_progression(ji.scan.header);
  // The layout must come last, because it copies the table pointers that derive_tables() sets.
  return ok_if(valid && latch_quantisers(ji) && derive_tables(ji, prepare) && lay_out_mcus(ji));
}

bool allocate_dc_sums(JpegInfo& ji) {
  return std::ranges::all_of(ji.frame.components(), [&](const ComponentInfo& component) {
    // Widened first, so that the product is not computed in 32 bits. 100 cells at 2x2 need 400
    // sums.
    return ji.imcu.dc_sums[component.index].allocate_zeroed(int64_t{ji.main_buffer.cell_count} *
                                                            component.h_samp * component.v_samp);
  });
}

bool allocate_coefficients(JpegInfo& ji) {
  // Sized for the largest MCU, so later scans can use the same buffer whatever their layout.
  return ji.imcu.mcu_blocks.allocate_zeroed(uint64_t{kMaxBlocksInMcu} * kBlockSize) &&
         (ji.geometry.scale.pooled_blocks() == 1 || allocate_dc_sums(ji));
}

DecodeStatus init_before_scan(JpegInfo& ji, DecodeStatus (*set_up_scan)(JpegInfo*)) {
  if (ji.region.role != RegionRole::kChild && set_up_scan(&ji) != DecodeStatus::kOk) {
    return DecodeStatus::kError;
  }
  if (!ji.options.scan_only) build_multiplier_tables(ji);
  return ok_if(ji.imcu.mcu_blocks || allocate_coefficients(ji));
}

}  // namespace

// A band from 0 must be DC alone; any other must belong to a single component. A first pass has Ah
// 0, and a refinement lowers the bit position by one: Ah 2 with Al 1 passes, Ah 2 with Al 0 does
// not.
bool is_valid_progression(const ScanHeader& header) {
  const bool valid_band =
      header.Ss == 0 ? header.Se == 0
                     : header.Ss <= header.Se && header.Se < kBlockSize && !header.interleaved();
  return valid_band && (header.Ah == 0 || header.Ah == header.Al + 1) &&
         header.Al <= kMaxPointTransform;
}

DecodeStatus DORVJ_SetupScan(JpegInfo* ji) {
  const DecodeStatus status = describe_scan(
      *ji, ji->frame.progressive() ? DORVJ_P_PrepareDerivedTbl : DORVJ_PrepareDerivedTbl);
  // Recorded even when describe_scan() failed; the status is returned afterwards. The restart
  // countdown begins at a full interval.
  ji->scan.resume = {.position = ji->reader->offset(),
                     .progress = {.restarts_to_go = ji->scan.header.restart_interval}};
  restore_snapshot(*ji, ji->scan.resume);
  return status;
}

// Takes the progressive table builder for every frame, and fails on a missing table, which
// DORVJ_SetupScan() only notes in has_tables.
DecodeStatus DORVJ_SetupScanForMidPoint(JpegInfo* ji) {
  return ok_if(describe_scan(*ji, DORVJ_P_PrepareDerivedTbl) == DecodeStatus::kOk &&
               ji->scan.has_tables);
}

DecodeStatus DORVJ_InitDecBeforeScan(JpegInfo* ji) {
  return init_before_scan(*ji, DORVJ_SetupScan);
}

DecodeStatus DORVJ_InitDecBeforeScanForMidPoint(JpegInfo* ji) {
  return init_before_scan(*ji, DORVJ_SetupScanForMidPoint);
}

}  // namespace xjpeg
