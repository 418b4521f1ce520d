// Who owns the passes of a band decode: DecInfo::iter_state and DecInfo::mid_clones hold one each,
// and DecInfo::kept_jpeg_info may hold one of them a second time, as the owner of the region map.
//
// The passes share nothing but the record. A thread uses the pass in its slot freely, and takes the
// record's mutex to empty that slot, to look into another or to change the kept state.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// Empties the slot and frees its pass, unless that lives on as the kept state.
void release_pass(DecInfo& info, JpegInfo*& slot);

// Does so for all slots.
void release_passes(DecInfo& info);

// Makes the owner of a complete map the record's kept state, unless the record has a map already,
// which region decodes may be reading. False when memory runs out.
bool publish_map(JpegInfo& owner);

}  // namespace xjpeg
