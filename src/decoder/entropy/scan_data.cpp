/*
 * Feeds the entropy decoder the bytes of a scan with the stuffing removed, and can put it back at
 * an earlier place. Reading stops at a marker or at the end of the input, and data_end then holds
 * the offset where the data stopped. The offsets of stuffed bytes go into the ring stuffed_at,
 * from which hand_back_escapes() works out where buffered bits came from.
 */
#include "decoder/entropy/scan_data.h"

#include "decoder/entropy/bit_reader.h"
#include "platform/source_reader.h"

namespace xjpeg {
namespace {

// Makes sure of one byte at EntropyState::next.
bool has_byte(JpegInfo& ji) {
  SourceReader& reader = *ji.reader;
  if (ji.entropy.next != window_end(reader)) return true;
  // The window is used up, so all of it is released before more is asked for. Setting plain_end
  // equal to next claims no plain data until find_plain_end() looks at the new window.
  reader.advance(reader.avail);
  const bool refilled = reader.ensure(1);
  ji.entropy.next = ji.entropy.plain_end = reader.unread().data();
  if (refilled) return true;
  ji.entropy.input_ended = true;
  ji.entropy.input_failed |= reader.failed || reader.offset() < reader.size;
  return false;
}

// Reads what follows an 0xFF at input offset `start`, fill bytes included. True when that is data.
bool read_escaped(JpegInfo& ji, uint32_t start) {
  EntropyState& entropy = ji.entropy;
  // Set before any fill bytes are passed, so FF FF D9 at offset 50 leaves data_end at 50.
  entropy.data_end = start;
  while (has_byte(ji)) {
    const uint8_t code = *entropy.next++;
    if (code == kEscape) continue;
    entropy.unread_marker = code;
    if (code == 0) entropy.stuffed_at[entropy.stuffed_count++ % entropy.stuffed_at.size()] = start;
    return code == 0;
  }
  return false;
}

}  // namespace

std::optional<uint8_t> read_data_byte(JpegInfo& ji) {
  if (ji.entropy.stopped()) return {};
  if (!has_byte(ji)) {
    ji.entropy.data_end = input_offset(ji);
    return {};
  }
  const uint8_t byte = *ji.entropy.next++;
  if (byte == kEscape && !read_escaped(ji, input_offset(ji) - 1)) return {};
  return byte;
}

void pass_over_data(JpegInfo& ji) {
  const uint8_t*& next = ji.entropy.next;
  while (next_data_byte(ji)) next = next_escape_within(next, window_end(*ji.reader));
  find_plain_end(ji);
}

void drop_buffered_bits(EntropyState& entropy) {
  entropy.bits.bit_buffer = 0;
  entropy.bits.bit_count = 0;
  entropy.padding = 0;
}

// From position 100 with count 20, a plain youngest byte gives 99, and an 0xFF before it whose
// pair began at 97 gives 97; 4 bits stay in count.
uint32_t hand_back_escapes(const EntropyState& entropy, uint32_t position, int& count) {
  uint8_t stuffed = entropy.stuffed_count;
  for (; count >= 8; count -= 8) {  // the youngest byte first
    position = snapshot_bits(entropy.bits.bit_buffer, count) == kEscape
                   ? entropy.stuffed_at[--stuffed % entropy.stuffed_at.size()]
                   : position - 1;
  }
  return position;
}

void restore_snapshot(JpegInfo& ji, const EntropySnapshot& snapshot) {
  EntropyState& entropy = ji.entropy;
  // Shifted in two steps, since with a bit_count of 0 a single shift would be by the full register
  // width, which is undefined.
  const BitBuffer bits = BitBuffer{snapshot.bit_buffer} << (kRegisterBits - 1 - snapshot.bit_count);
  entropy.bits = {bits << 1, snapshot.bit_count, &ji};
  entropy.progress = snapshot.progress;
  entropy.unread_marker = 0;
  entropy.padding = 0;
  entropy.data_end = snapshot.position;
  entropy.input_ended = !ji.reader->seek(snapshot.position);
  entropy.input_failed |= entropy.input_ended;
  entropy.next = entropy.plain_end = ji.reader->unread().data();
}

}  // namespace xjpeg
