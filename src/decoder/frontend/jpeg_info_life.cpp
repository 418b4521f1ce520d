/*
 * Builds the decoder state for a request and takes it apart again. make_jpeg_info copies the
 * request from a DecInfo into a fresh state; DORVJ_PreInitialize parses the header into it and
 * passes ownership to its caller. Until then JpegInfoPtr holds the state, so an early return frees
 * it. DORVJ_DestroyJpegInfo drops the state that a record keeps, together with the record's other
 * pointers to it.
 */
#include "decoder/frontend/jpeg_info_life.h"

#include <algorithm>
#include <span>
#include <utility>

#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/marker_parser.h"
#include "platform/error.h"

namespace xjpeg {
namespace {

void release_maps(JpegInfo& ji, size_t count) {
  for (Owned<RegionMap>& map : std::span(ji.region.own_maps).first(count)) map.reset();
  ji.region.maps = nullptr;
}

// Once its owner is gone the map is too, so the next decode builds it again.
void forget_region_map(DecInfo& info) {
  TOVEKDORV_OsFree(std::exchange(info.region_map_cell, nullptr));
  info.partial = 0;
}

}  // namespace

JpegInfoPtr make_jpeg_info(DecInfo& info, SourceReader* reader) {
  JpegInfoPtr ji(make_owned<JpegInfo>().release());
  if (!ji) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return nullptr;
  }
  ji->dec_info = &info;
  ji->reader = reader;
  ji->output.out_format = info.out_format;
  ji->options = {
      .option = info.option,
      .decode_mode = info.dec_mode,
      .partial = info.partial != 0,
      .scan_only = (info.option & XJPEG_OPTION_REGION_MAP) && info.region_map_cell &&
                   *info.region_map_cell == 0,
  };
  return ji;
}

JpegInfo* DORVJ_PreInitialize(DecInfo* info, SourceReader* reader, DecodeParam*) {
  JpegInfoPtr ji = make_jpeg_info(*info, reader);
  if (!ji || DORVJ_ParseHeader(ji.get(), 0) != DecodeStatus::kOk) return nullptr;
  if (!(info->option & XJPEG_OPTION_REGION_MAP) && !info->band_child) clear_cancel(*info);
  return ji.release();
}

void DORVJ_DeleteDecoderInfo(JpegInfo* ji) {
  if (!ji) return;
  recall_loans(*ji);
  std::destroy_at(ji);
  // Constructed anew in place, so the block holds a valid empty state. FreeJpegInfo relies on this
  // when DORVJ_ParseHeader has already emptied the state after a fault: the second call finds
  // nothing to release.
  std::construct_at(ji);
}

void let_go_of_parents_state(DecInfo& info) { return_kept_state(info); }

uint32_t DORVJ_DestroyJpegInfo(DecInfo* info) {
  if (!info) return 0;
  // Must come before kept_jpeg_info is read, or a state borrowed from the parent would be freed
  // here.
  let_go_of_parents_state(*info);
  const JpegInfoPtr kept(std::exchange(info->kept_jpeg_info, nullptr));
  if (!kept) return 1;
  // `kept` frees the state only on return, so its role can still be read here and its address
  // compared below.
  if (kept->region.role == RegionRole::kOwner) forget_region_map(*info);
  // The band decode or segment that has built the map still holds its state too.
  if (info->iter_state == kept.get()) info->iter_state = nullptr;
  std::ranges::replace(info->mid_clones, kept.get(), nullptr);
  return 1;
}

RegionMap* _createEntropyState(JpegInfo* ji) {
  Owned<RegionMap> map = make_owned<RegionMap>();
  // If the rows cannot be allocated, `map` still owns the record and frees it.
  return map && map->rows.allocate_zeroed(ji->frame.total_imcu_rows()) ? map.release() : nullptr;
}

void _deleteEntropyState(JpegInfo* ji) { release_maps(*ji, kMaxSampling); }

void _deleteEntropyStateForProg(JpegInfo* ji) { release_maps(*ji, kMaxSnapshots); }

}  // namespace xjpeg

uint32_t TOVEKDORV_DestroyJpegInfo(DecInfo* info) { return xjpeg::DORVJ_DestroyJpegInfo(info); }

int32_t DORVJ_GetMcuHeight(DecInfo* info) {
  return info && info->kept_jpeg_info ? info->kept_jpeg_info->frame.mcu_height_px() : -1;
}
