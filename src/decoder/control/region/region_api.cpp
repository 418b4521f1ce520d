// The public calls that decode one rectangle on the calling thread.
#include "decoder/control/region/region_api.h"

#include "decoder/control/region/map_build.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "xjpeg/decode.h"
#include "xjpeg/region.h"

namespace xjpeg {

DecInfoPtr make_region_record(DecInfo& parent, Rect rect, int32_t sample_size) {
  DecInfoPtr child(TOVEKDORV_CreateRegionDecoderInstance(&parent, rect.x, rect.y, rect.width,
                                                         rect.height, sample_size));
  if (!child) return nullptr;
  if (has_region_map(parent)) {  // also one that a band decode has built without the option
    child->option |= XJPEG_OPTION_REGION_MAP;
    if (!lend_kept_state(parent, *child)) return nullptr;
  }
  return child;
}

void finish_tile(DecInfo& tile) {
  if (DecInfo* holder = cancel_holder_of(tile)) clear_cancel(*holder);
  let_go_of_parents_state(tile);
}

}  // namespace xjpeg

int32_t TOVEKDORV_DecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width, int32_t out_height,
                               int32_t x, int32_t y, int32_t w, int32_t h, int32_t sample_size) {
  // Inside a record a side of 0 means the whole side, which this buffer would not hold. A record
  // without a map is refused before it is touched.
  if (!info || !out || w <= 0 || h <= 0 || !xjpeg::has_region_map(*info)) return 0;
  const xjpeg::DecInfoPtr child = xjpeg::make_region_record(*info, {x, y, w, h}, sample_size);
  return TOVEKDORV_DecodeRegionBase(child.get(), out, out_width, out_height);
}

int32_t TOVEKDORV_DecodeRegionBase(DecInfo* child, uint8_t* out, int32_t out_width,
                                   int32_t out_height) {
  if (!child || !out) return 0;
  // A tile is decoded from its parent's map. Left to itself the decode would build a map for this
  // one rectangle, or decode it as a crop.
  const int32_t result =
      xjpeg::has_region_map(*child) && TOVEKDORV_DecodeJPEG(child, out, out_width, out_height);
  xjpeg::finish_tile(*child);
  return result;
}
