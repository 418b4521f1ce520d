/*
 * Turns a map's owner and a request into a pass that can start in the middle of the picture. The
 * first step copies the owner's frame and first scan and links its maps; the second sets up the
 * request, adopts the scans and moves to the first strip that is needed.
 */
#include "decoder/control/region/region_child.h"

#include "decoder/control/region/map_build.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/frontend/jpeg_info_life.h"

namespace xjpeg {

JpegInfo* DORVJ_GetJpegRegionInfo(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  if (!info || !has_region_map(*info)) return nullptr;
  return DORVJ_RegionInitialize(info, reader, param, info->kept_jpeg_info);
}

JpegInfo* DORVJ_RegionInitialize(DecInfo* info, SourceReader* reader, DecodeParam* param,
                                 JpegInfo* owner) {
  JpegInfo* ji = DORVJ_RegionPreInitialize(info, reader, owner);
  return ji ? DORVJ_RegionPostInitialize(info, param, ji, owner) : nullptr;
}

JpegInfo* DORVJ_RegionPreInitialize(DecInfo* info, SourceReader* reader, JpegInfo* owner) {
  JpegInfoPtr ji = make_jpeg_info(*info, reader);
  if (!ji) return nullptr;
  ji->frame = owner->frame;
  ji->scan = *owner->scans.scan_info[0];
  ji->region.role = RegionRole::kChild;
  // The interval goes with the maps: map_entry_column rounds to it to find an entry.
  ji->region.map_interval = owner->region.map_interval;
  ji->region.maps = owner->region.maps;
  return ji.release();
}

JpegInfo* DORVJ_RegionPostInitialize(DecInfo* info, DecodeParam* param, JpegInfo* ji,
                                     JpegInfo* owner) {
  JpegInfoPtr child(ji);
  if (!DORVJ_PostInitialize(info, param, ji) || !adopt_scans(*ji, *owner)) return nullptr;
  // With a strip height of 2, needed.y of 5 and two pooled blocks, this is strip 2, which begins
  // at iMCU row 4.
  const int first_strip = ji->geometry.needed.y / ji->main_buffer.strip_height;
  jump_to_imcu_row(*ji, first_strip * ji->geometry.scale.pooled_blocks());
  return child.release();
}

// A child holds the owner's tables and maps by plain pointers, so there is nothing to detach.
void DORVJ_RegionDeleteDecoderInfo(JpegInfo* ji) { DORVJ_DeleteDecoderInfo(ji); }

}  // namespace xjpeg
