#include "decoder/control/region/map_build.h"

#include <algorithm>

#include "decoder/control/rows/progressive_rows.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/entropy/dual_pass.h"
#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "platform/error.h"
#include "xjpeg/region.h"

namespace xjpeg {
namespace {

template <uint32_t kNoValid>
int scan_mcu(JpegInfo* ji, Block** blocks) {
  return DORVJ_DecodeMcuScan(ji, blocks, kNoValid);
}

int record_dc(JpegInfo* ji, Block**) { return DORVJ_DecodeMcuDualDecodeDC(ji); }

DecodeStatus as_controller_result(DecodeStatus status) {
  return status == DecodeStatus::kBadData ? DecodeStatus::kError : status;
}

// A map may take this much memory for any input, and this many times the input's size beside it.
// At the usual spacing of 16 MCUs an entry of 20 bytes stands for far more data than that in a
// real photo, and even with an entry for every MCU a 24-megapixel progressive photo stays within
// the bound. Data that costs nothing, such as restart markers alone, cannot buy memory.
constexpr uint64_t kMapBaseBytes = uint64_t{16} << 20;
constexpr uint64_t kMapBytesPerInputByte = 4;

// What the maps of all kept scans take with an entry every `interval` MCUs, when every row of them
// is reached.
uint64_t map_bytes(const JpegInfo& ji, int interval) {
  uint64_t bytes = 0;
  for (int index = 0; index < ji.scans.scan_count; ++index) {
    const ScanInfo& scan = *ji.scans.scan_info[index];
    const uint64_t row_bytes =
        sizeof(RegionMapRow) + divide_up(scan.mcus.width, interval) * sizeof(RegionMapEntry);
    bytes += uint64_t{1} * scan.mcus_per_imcu.height * ji.frame.total_imcu_rows() * row_bytes;
  }
  return bytes;
}

// Spreads the entries wider, by whole multiples so that they stay on restart markers, until the
// maps fit what the input can justify. False when one entry per row is too much already.
bool fit_map_interval(JpegInfo& ji) {
  const uint64_t budget = kMapBaseBytes + kMapBytesPerInputByte * ji.reader->size;
  int widest = 1;
  for (int index = 0; index < ji.scans.scan_count; ++index) {
    widest = std::max(widest, ji.scans.scan_info[index]->mcus.width);
  }
  int& interval = ji.region.map_interval;
  while (map_bytes(ji, interval) > budget) {
    if (interval >= widest) return false;
    interval *= 2;
  }
  return true;
}

}  // namespace

bool create_region_maps(JpegInfo& ji) {
  if (!fit_map_interval(ji)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return false;
  }
  int snapshot = 0;
  for (int index = 0; index < ji.scans.scan_count; ++index) {
    ji.scan = *ji.scans.scan_info[index];
    for (int row = 0; row < ji.scan.mcus_per_imcu.height; ++row) {
      Owned<RegionMap>& map = ji.region.own_maps[snapshot++];
      map.reset(_createEntropyState(&ji));
      if (map) continue;
      (ji.scans.scan_count > 1 ? _deleteEntropyStateForProg : _deleteEntropyState)(&ji);
      set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
      return false;
    }
  }
  ji.region.maps = &ji.region.own_maps;
  return true;
}

DecodeStatus finish_region_maps(JpegInfo& ji, int end_row) {
  while (ji.imcu.input_imcu_row < std::min(end_row, ji.frame.total_imcu_rows())) {
    if (is_cancelled(*ji.dec_info)) return DecodeStatus::kError;
    uint32_t rows = 0;
    const DecodeStatus status = ji.frame.progressive()
                                    ? DORVJ_ProgProcessDataScan(&ji, nullptr, &rows, 1)
                                    : DORVJ_ProcessDataScan(&ji, &rows, 0, kRecordMap);
    if (status != DecodeStatus::kError) continue;
    const bool lacks_row = ji.imcu.map_row && !ji.imcu.map_row->entries;
    set_decode_error(lacks_row ? XJPEG_ERROR_OUT_OF_MEMORY : XJPEG_ERROR_DECODE_FAILED);
    return status;
  }
  return DecodeStatus::kOk;
}

void become_map_owner(JpegInfo& ji) {
  // Children copy the kept scans, and a lone scan is not saved from row to row.
  if (ji.scans.scan_count == 1) ji.scans.scan_info[0]->empty_from = ji.scan.empty_from;
  ji.region.role = RegionRole::kOwner;
  ji.options.scan_only = false;
  ji.reader = nullptr;
  ji.own_input.reset();
  ji.imcu = {};
  ji.output = {};
  ji.main_buffer = {};
  ji.main_buffer.output_scanline = ji.geometry.scaled.height;
}

bool has_region_map(const DecInfo& info) {
  return info.region_map_cell && *info.region_map_cell != 0 && info.kept_jpeg_info &&
         info.kept_jpeg_info->region.role == RegionRole::kOwner;
}

DecodeStatus DORVJ_RegionDecodeSingleiMcuScan(JpegInfo* ji, SampleRows*, uint32_t no_valid,
                                              uint32_t mode) {
  if (mode != kRecordMap && !no_valid) return DecodeStatus::kError;
  McuDecodeFn scan = no_valid ? scan_mcu<1> : scan_mcu<0>;
  if (mode == kRecordDc) scan = record_dc;
  return finish_imcu_row(*ji, walk_imcu_row(*ji, {.inside = scan, .outside = scan}, NoSink{}));
}

DecodeStatus DORVJ_ProcessDataScan(JpegInfo* ji, uint32_t* rows, uint32_t no_valid, uint32_t mode) {
  if (!may_go_on(*ji)) return DecodeStatus::kError;
  *rows = 1;
  // The count feeds the progress check, and a band decode comes here with all its rows written.
  if (ji->output.rows_written < ji->geometry.wanted.height) ++ji->output.rows_written;
  return as_controller_result(DORVJ_RegionDecodeSingleiMcuScan(ji, nullptr, no_valid, mode));
}

DecodeStatus DORVJ_ProgProcessDataScan(JpegInfo* ji, uint8_t**, uint32_t*, uint32_t) {
  if (!may_go_on(*ji)) return DecodeStatus::kError;
  return as_controller_result(DORVJ_ProgDecodeSingleiMcuScan(ji, nullptr));
}

DecodeStatus DORVJ_ScanImage(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  JpegInfoPtr ji(DORVJ_Initialize(info, reader, param));
  if (!ji) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return DecodeStatus::kError;
  }
  if (!ji->options.scan_only || !is_mappable_sampling(ji->frame) || !keep_all_scans(*ji) ||
      !create_region_maps(*ji) || finish_region_maps(*ji) != DecodeStatus::kOk) {
    return DecodeStatus::kError;
  }
  become_map_owner(*ji);
  DORVJ_DestroyJpegInfo(info);
  info->kept_jpeg_info = ji.release();
  return DecodeStatus::kOk;
}

int32_t DORVJ_ScanJPEG4Region(DecInfo* info, uint8_t* out, int32_t width, int32_t height) {
  clear_decode_error();
  if (!info || !info->io) return 0;
  const Owned<DecodeInput> input = open_image(*info);
  DecodeParam param{.out = out, .out_width = width, .out_height = height};
  return input && DORVJ_ScanImage(info, &input->reader, &param) == DecodeStatus::kOk;
}

int32_t DORVJ_CreateRegionMap(DecInfo* info, uint8_t* out, int32_t, int32_t) {
  if (!info || info->region_map_cell) return 0;
  info->region_map_cell = make_owned<uint32_t>().release();
  if (!info->region_map_cell) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return 0;
  }
  info->partial = 0;
  if (!DORVJ_ScanJPEG4Region(info, out, info->image_width, info->image_height)) return 0;
  info->partial = 1;
  *info->region_map_cell = 1;
  return 1;
}

}  // namespace xjpeg

int32_t TOVEKDORV_ScanHuffmanInfo(DecInfo* info) {
  using namespace xjpeg;
  clear_decode_error();
  if (!info || !info->io || !(info->option & XJPEG_OPTION_REGION_MAP)) return 0;
  const AllocationWatch watch;
  if (DORVJ_CreateRegionMap(info, nullptr, info->image_width, info->image_height)) return 1;
  if (watch.saw_refusal()) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return 0;
}
