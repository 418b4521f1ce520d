// The bytes of a scan: unstuffing, markers, and the position of the decoder in the input.
#pragma once

#include <optional>

#include "decoder/state/jpeg_info.h"

namespace xjpeg {

// The next byte of data, or nothing once a marker or the end of the input has stopped it.
std::optional<uint8_t> next_data_byte(JpegInfo& ji);

// Passes over data until it stops.
void pass_over_data(JpegInfo& ji);

// Finds how far the data from EntropyState::next on is plain.
void find_plain_end(JpegInfo& ji);

// Empties the bit register.
void drop_buffered_bits(EntropyState& entropy);

// The state between two MCUs, as if nothing had been read ahead.
EntropySnapshot take_snapshot(const JpegInfo& ji);

// Goes on from a snapshot. If the input cannot go there, every MCU fails and `input_failed` is set.
void restore_snapshot(JpegInfo& ji, const EntropySnapshot& snapshot);

}  // namespace xjpeg
