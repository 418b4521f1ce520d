#include "decoder/control/bands/band_map.h"

#include "decoder/control/bands/slots.h"
#include "decoder/control/region/map_build.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/entropy/scan_data.h"

namespace xjpeg {

bool begin_map(JpegInfo& ji) {
  // Of several scans the beginnings are forgotten, so rows that are past cannot be made up for.
  const int row = ji.imcu.input_imcu_row;
  const bool possible =
      !ji.frame.progressive() && is_mappable_sampling(ji.frame) && (row == 0 || can_resume(ji));
  if (ji.region.maps || !possible) return true;
  ji.bands.first_mapped_row = row;
  return create_region_maps(ji);
}

bool complete_map(JpegInfo& ji) {
  if (finish_region_maps(ji) != DecodeStatus::kOk) return false;
  if (ji.bands.first_mapped_row > 0) {
    restore_snapshot(ji, ji.scan.resume);
    jump_to_imcu_row(ji, 0);
    if (finish_region_maps(ji, ji.bands.first_mapped_row) != DecodeStatus::kOk) return false;
  }
  become_map_owner(ji);
  return publish_map(ji);
}

}  // namespace xjpeg
