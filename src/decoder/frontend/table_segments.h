// The segments that define tables. Each function starts at the length field and returns false for
// an invalid or incomplete segment.
#pragma once

#include "decoder/state/marker_state.h"
#include "platform/source_reader.h"

namespace xjpeg {

bool read_huffman_tables(SourceReader& reader, MarkerState& state);       // DHT
bool read_quantisation_tables(SourceReader& reader, MarkerState& state);  // DQT
bool read_restart_interval(SourceReader& reader, MarkerState& state);     // DRI

}  // namespace xjpeg
