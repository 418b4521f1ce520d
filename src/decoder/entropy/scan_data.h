// The bytes of a scan: unstuffing, markers, and the position of the decoder in the input.
#pragma once

#include <optional>

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/data_window.h"
#include "decoder/state/jpeg_info.h"
#include "platform/source_reader.h"

namespace xjpeg {

// Passes over data until it stops.
void pass_over_data(JpegInfo& ji);

// Empties the bit register.
void drop_buffered_bits(EntropyState& entropy);

// The first `count` bits of the register, of which there are at most 8, as a byte.
inline uint8_t snapshot_bits(BitBuffer bits, int count) {
  return static_cast<uint8_t>((bits >> 1) >> (kRegisterBits - 1 - count));
}

// Whether a whole byte among the first `count` bits of the register is an escape, which a snapshot
// must hand back to its stuffed place. Most snapshots have none, and then hand back every whole
// byte at once, where a snapshot of every MCU took bytes back one at a time. 8 <= count <= the
// register's width.
inline bool holds_escape(BitBuffer bits, int count) {
  constexpr BitBuffer kOnes = ~BitBuffer{0} / 0xFF;  // 0x01 in every byte
  constexpr BitBuffer kHighBits = kOnes << 7;
  const int whole_bits = count / 8 * 8;
  // The whole bytes in the low places; the places above them, zero here, are 0xFF once inverted
  // and so never look like an escape.
  const BitBuffer inverted = ~((bits << (count - whole_bits)) >> (kRegisterBits - whole_bits));
  return ((inverted - kOnes) & ~inverted & kHighBits) != 0;  // some inverted byte is zero
}

// Finds how far the data from EntropyState::next on is plain. Inline, since dense data needs it
// after every few dozen bytes.
inline void find_plain_end(JpegInfo& ji) {
  EntropyState& entropy = ji.entropy;
  entropy.plain_end =
      entropy.stopped() ? entropy.next : plain_end_from(entropy.next, window_end(*ji.reader));
}

// The next byte of data, or nothing once a marker or the end of the input has stopped it.
std::optional<uint8_t> read_data_byte(JpegInfo& ji);

// read_data_byte(), inline for a plain byte or a stuffed pair inside the window. Dense data has an
// escape every few dozen bytes, and each costs a refill byte by byte.
inline std::optional<uint8_t> next_data_byte(JpegInfo& ji) {
  EntropyState& entropy = ji.entropy;
  const uint8_t* const next = entropy.next;
  if (entropy.stopped() || window_end(*ji.reader) - next < 2) [[unlikely]]
    return read_data_byte(ji);
  if (next[0] != kEscape) [[likely]] {
    entropy.next = next + 1;
    return next[0];
  }
  if (next[1] != 0) return read_data_byte(ji);
  // As read_data_byte() leaves it: the stuffed byte's offset noted, and the data not stopped.
  const uint32_t escape_at = input_offset(ji);
  entropy.data_end = escape_at;
  entropy.stuffed_at[entropy.stuffed_count++ % entropy.stuffed_at.size()] = escape_at;
  entropy.next = next + 2;
  return kEscape;
}

// Hands the whole bytes of the first `count` bits of the register back one at a time, from input
// offset `position`, and leaves `count` below 8. Returns the offset of the oldest.
uint32_t hand_back_escapes(const EntropyState& entropy, uint32_t position, int& count);

// Where the reader stands in the data between two MCUs, as if nothing had been read ahead: the
// place of an EntropySnapshot.
struct DataPlace {
  uint32_t position;
  uint8_t bit_buffer;
  uint8_t bit_count;
};

// Inline, since the pre-pass takes one after every MCU.
inline DataPlace place_in_data(const JpegInfo& ji) {
  const EntropyState& entropy = ji.entropy;
  uint32_t position = entropy.stopped() ? entropy.data_end : input_offset(ji);
  int count = entropy.bits.bit_count - entropy.padding;
  if (count >= 8) [[likely]] {
    if (!holds_escape(entropy.bits.bit_buffer, count)) [[likely]] {
      position -= count / 8;
      count %= 8;
    } else {
      position = hand_back_escapes(entropy, position, count);
    }
  }
  return {position, snapshot_bits(entropy.bits.bit_buffer, count), static_cast<uint8_t>(count)};
}

// The state between two MCUs, as if nothing had been read ahead.
inline EntropySnapshot take_snapshot(const JpegInfo& ji) {
  const DataPlace place = place_in_data(ji);
  return {place.position, ji.entropy.progress, place.bit_buffer, place.bit_count};
}

// Goes on from a snapshot. If the input cannot go there, every MCU fails and `input_failed` is set.
void restore_snapshot(JpegInfo& ji, const EntropySnapshot& snapshot);

}  // namespace xjpeg
