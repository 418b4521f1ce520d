// The region map that a band decode builds on the way. Each pass records into maps of its own, so
// segments never meet on a row, and the record gets a map only when it is complete.
#pragma once

#include "decoder/state/jpeg_info.h"

namespace xjpeg {

// Makes a prepared pass record from its current row on, if it can have a map and has none yet.
// False when memory runs out.
bool begin_map(JpegInfo& ji);

// Walks the rows that the pass has not recorded, below and above, and offers the record the map.
bool complete_map(JpegInfo& ji);

}  // namespace xjpeg
