/*
 * Empties the slots of a band decode and hands a finished region map over to the record. A pass
 * may sit in a slot and in kept_jpeg_info at once, so release compares the two pointers before it
 * frees.
 */
#include "decoder/control/bands/slots.h"

#include <utility>

#include "decoder/control/region/map_build.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "platform/error.h"
#include "platform/thread.h"
#include "xjpeg/bands.h"

namespace xjpeg {

void release_pass(DecInfo& info, JpegInfo*& slot) {
  MutexLock lock(info.peer_block.mutex);
  JpegInfo* ji = std::exchange(slot, nullptr);
  if (ji != info.kept_jpeg_info) FreeJpegInfo{}(ji);
}

void release_passes(DecInfo& info) {
  release_pass(info, info.iter_state);
  for (JpegInfo*& slot : info.mid_clones) release_pass(info, slot);
}

bool publish_map(JpegInfo& owner) {
  DecInfo& info = *owner.dec_info;
  MutexLock lock(info.peer_block.mutex);
  if (has_region_map(info)) return true;
  // Allocated before the old kept state is given up, so running out of memory leaves that state in
  // place.
  if (!info.region_map_cell) info.region_map_cell = make_owned<uint32_t>().release();
  if (!info.region_map_cell) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return false;
  }
  DORVJ_DestroyJpegInfo(&info);
  info.kept_jpeg_info = &owner;
  *info.region_map_cell = 1;
  return true;
}

}  // namespace xjpeg

IterStatus TOVEKDORV_AbortJPEGIter(DecInfo* info) {
  using namespace xjpeg;
  if (!info) return XJPEG_ITER_NO_STATE;
  // The status is worked out first, since the calls below may free the pass it is read from.
  const JpegInfo* state = info->iter_state ? info->iter_state : info->kept_jpeg_info;
  IterStatus status = state ? XJPEG_ITER_AGAIN : XJPEG_ITER_NO_STATE;
  if (state && state->region.role == RegionRole::kOwner) status = XJPEG_ITER_DONE;

  // Has to precede DORVJ_DestroyJpegInfo: release_pass recognises the kept pass only while
  // kept_jpeg_info still points to it, and would otherwise free it a second time.
  release_passes(*info);
  DORVJ_DestroyJpegInfo(info);
  TOVEKDORV_OsFree(std::exchange(info->region_map_cell, nullptr));
  return status;
}
