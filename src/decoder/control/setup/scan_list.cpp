#include "decoder/control/setup/scan_list.h"

#include <algorithm>
#include <span>

#include "decoder/control/setup/scan_setup.h"
#include "decoder/entropy/scan_data.h"
#include "decoder/entropy/sequential.h"
#include "decoder/frontend/marker_parser.h"
#include "decoder/frontend/markers.h"
#include "platform/error.h"

namespace xjpeg {
namespace {

std::span<const Owned<ScanInfo>> kept_scans(const JpegInfo& ji) {
  return std::span(ji.scans.scan_info).first(ji.scans.scan_count);
}

// Whether the kept scans have begun every coefficient of every component up to position `last`.
bool all_components_reach(const JpegInfo& ji, int last) {
  std::array<CoefficientMask, kMaxComponents> begun{};
  for (const Owned<ScanInfo>& scan : kept_scans(ji)) {
    for (const ScanComponent& member : scan->header.components()) {
      begun[member.index] |= band_mask(scan->header.Ss, scan->header.Se);
    }
  }
  const CoefficientMask wanted = band_mask(0, last);
  return std::ranges::all_of(ji.frame.components(), [&](const ComponentInfo& component) {
    return (begun[component.index] & wanted) == wanted;
  });
}

// A reduced picture does without the later scans, refinements included.
bool scans_suffice(const JpegInfo& ji) {
  if (ji.scans.scan_count == kMaxScans) return true;
  if (!ji.frame.progressive()) return all_components_reach(ji, 0);
  switch (ji.geometry.scale.scale_code) {
    case kFullScale:
      return false;
    case kHalfScale:
      return all_components_reach(ji, kHalfScaleHead + 1);
    case kQuarterScale:
      return all_components_reach(ji, kQuarterScaleHead + 1);
    default:
      return ji.scans.scan_count == 1 && all_components_reach(ji, 0);
  }
}

// In a sequential frame each component must come exactly once.
bool is_complete_sequence(const JpegInfo& ji) {
  int components = 0;
  for (const Owned<ScanInfo>& scan : kept_scans(ji)) components += scan->header.comps_in_scan;
  return components == ji.frame.num_components && all_components_reach(ji, 0);
}

// A refinement needs what all earlier scans gave, so the rows span every column that is decoded. A
// region child enters no scan further left than it would an interleaved one.
bool allocate_progressive_rows(JpegInfo& ji) {
  int first = 0;
  int end = ji.frame.total_imcu_cols();
  if (ji.region.role == RegionRole::kChild) {
    const MainBuffer& strip = ji.main_buffer;
    const int cell = ji.geometry.scale.pooled_blocks();
    first = round_down(strip.first_cell * cell, ji.region.map_interval);
    end = std::min(end, (strip.first_cell + strip.cell_count) * cell);
  }
  return std::ranges::all_of(ji.frame.components(), [&](const ComponentInfo& component) {
    CoefficientRow& row = ji.imcu.prog_rows[component.index];
    row.first_col = first * component.h_samp;
    row.stride = (end - first) * component.h_samp;
    const int64_t blocks = int64_t{row.stride} * component.v_samp;
    return row.blocks.allocate(blocks * kBlockSize) && row.masks.allocate(blocks);
  });
}

// A scan without its tables ends the list; that is tolerated only in the middle of it.
ScanWalk close_list(JpegInfo& ji) {
  const auto scans = kept_scans(ji);
  if (!scans.front()->has_tables || !scans.back()->has_tables) return ScanWalk::kFailed;
  if (!ji.frame.progressive() && !is_complete_sequence(ji)) return ScanWalk::kFailed;
  if (ji.frame.progressive() && !allocate_progressive_rows(ji)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return ScanWalk::kFailed;
  }
  const auto unusable = std::ranges::find(scans, false, &ScanInfo::has_tables);
  ji.scans.scan_count = static_cast<int>(unusable - scans.begin());
  DORVJ_LoadScanInfo(&ji, scans.front().get());
  return ScanWalk::kComplete;
}

bool append_current_scan(JpegInfo& ji) {
  ScanInfo* copy = nullptr;
  DORVJ_SetupScanInfo(&ji, &copy);
  if (!copy) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return false;
  }
  ji.scans.scan_info[ji.scans.scan_count++].reset(copy);
  return true;
}

}  // namespace

void DORVJ_SetupScanInfo(JpegInfo* ji, ScanInfo** slot) {
  *slot = make_owned<ScanInfo>(ji->scan).release();
}

void DORVJ_LoadScanInfo(JpegInfo* ji, const ScanInfo* scan) {
  ji->scan = *scan;
  // A region child enters every row from the map.
  if (ji->region.role != RegionRole::kChild) restore_snapshot(*ji, scan->resume);
}

void DORVJ_SaveScanInfo(JpegInfo* ji, ScanInfo* scan) {
  // A region child loads no snapshot, and learns nothing that the owner did not know.
  if (!scan || ji->region.role == RegionRole::kChild) return;
  scan->resume = take_snapshot(*ji);
  scan->empty_from = ji->scan.empty_from;
}

uint32_t DORVJ_GetSnapshotNumber(JpegInfo* ji, int32_t index) {
  uint32_t number = 0;
  for (const Owned<ScanInfo>& scan :
       kept_scans(*ji).first(std::clamp(index, 0, ji->scans.scan_count))) {
    number += scan->mcus_per_imcu.height;
  }
  return number;
}

uint32_t DORVJ_GetCurrentSnapshotNumber(JpegInfo* ji) {
  return DORVJ_GetSnapshotNumber(ji, ji->scans.scan_count);
}

// Reads the header of the next scan into the current one: kMore when there is a sound one, and
// kComplete when the scans have ended.
ScanWalk read_next_scan(JpegInfo& ji) {
  SourceReader& reader = *ji.reader;
  if (!load_stream_into_memory(reader)) return ScanWalk::kFailed;
  DecodeStatus status;
  const uint32_t last_marker = DORVJ_ParseNextMarker(&ji, &status);
  if (status != DecodeStatus::kOk) {
    // The scans so far make a picture, unless more of it could not be read.
    return last_marker == marker::kSof0 || reader.failed ? ScanWalk::kFailed : ScanWalk::kComplete;
  }
  const bool sound = !ji.frame.progressive() || is_valid_progression(ji.scan.header);
  return sound ? ScanWalk::kMore : ScanWalk::kFailed;
}

// A reduced picture needs only the first scans of a progressive frame, yet a file gets the same
// verdict at every size: the headers of the scans that the full size would keep are read too, and
// forgotten, tables and all.
bool later_scans_are_sound(JpegInfo& ji) {
  if (!ji.frame.progressive()) return true;
  const Frame frame = ji.frame;
  const MarkerState tables = ji.marker_state;
  ScanWalk walk = ScanWalk::kMore;
  for (int scans = ji.scans.scan_count; scans < kMaxScans && walk == ScanWalk::kMore; ++scans) {
    walk = read_next_scan(ji);
  }
  ji.frame = frame;
  ji.marker_state = tables;
  return walk != ScanWalk::kFailed;
}

ScanWalk keep_scan(JpegInfo& ji) {
  if (!append_current_scan(ji)) return ScanWalk::kFailed;
  if (scans_suffice(ji)) return later_scans_are_sound(ji) ? close_list(ji) : ScanWalk::kFailed;

  const ScanWalk next = read_next_scan(ji);
  if (next == ScanWalk::kComplete) return close_list(ji);
  if (next == ScanWalk::kFailed) return next;
  if (DORVJ_InitDecBeforeScan(&ji) == DecodeStatus::kOk) return ScanWalk::kMore;
  set_decode_error(XJPEG_ERROR_DECODE_FAILED);
  return ScanWalk::kFailed;
}

bool keep_all_scans(JpegInfo& ji) {
  ScanWalk walk = ScanWalk::kMore;
  while (walk == ScanWalk::kMore) walk = keep_scan(ji);
  return walk == ScanWalk::kComplete;
}

bool adopt_scans(JpegInfo& ji, const JpegInfo& owner) {
  for (const Owned<ScanInfo>& scan : kept_scans(owner)) {
    ji.scan = *scan;
    if (!append_current_scan(ji)) return false;
    if (scans_suffice(ji)) break;
  }
  return close_list(ji) == ScanWalk::kComplete;
}

}  // namespace xjpeg
