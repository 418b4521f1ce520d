#include "decoder/entropy/bit_reader.h"

#include "decoder/entropy/scan_data.h"

namespace xjpeg {
namespace {

// DORVJ_ReadBits() where the plain data ends at a stuffed 0xFF 0x00 that the refill takes, and the
// bytes after them are plain for as long as it takes them, as in most refills that find an
// escape: the 0 is taken out of the word, the next 0xFF is searched for from there, and the
// offset of this one is noted as next_data_byte() notes it. False, having changed nothing, for
// markers, fill bytes, a second escape within the refill, the end of the window and a register
// that holds enough already, all of which the byte-wise loop takes.
//
// The 2048x1536 cut of the 18 MP photo at 4:4:4 quality 98 has an escape every 54 bytes. Byte by
// byte, with the C library's search after, these refills took 5.6 to 6.1 per cent of its
// decode's perf samples on x86 and take 4.2 to 5.1, mostly in the first loads of the data after
// the escape, which the search touches first. On arm64 the decode took 113.58 M instructions and
// takes 112.36 M (at 1/8, 48.50 M and 46.80 M), on armv7 118.50 M and 118.41 M (54.37 M and
// 54.07 M).
bool refill_across_stuffing(BitReadState& state, BitBuffer bit_buffer, int bit_count) {
  EntropyState& entropy = state.ji->entropy;
  const SourceReader& reader = *state.ji->reader;
  const uint8_t* const next = entropy.next;
  // Plain data ends a word before the window does at the latest, so escape[1] lies in it.
  const uint8_t* const escape = entropy.plain_end - 1;
  const auto count = static_cast<unsigned>(bit_count);
  const unsigned bytes = (count ^ (kRegisterBits - 1)) >> 3;  // those that a plain refill takes
  if (count >= kRegisterBits || escape < next || escape >= next + bytes || *escape != kEscape ||
      escape[1] != 0) {
    return false;
  }
  const uint8_t* const after = escape + 2;  // the first byte after the stuffed 0
  const uint8_t* const taken_to = next + bytes + 1;
  const uint8_t* const plain_end = plain_end_from(after, window_end(reader));
  if (taken_to >= plain_end) return false;
  // The bytes up to and with the 0xFF, 1 to sizeof(BitBuffer) - 1 of them, then those after the 0.
  // The word from `after` lies before plain_end's word, and so in the window, as does the one
  // from `next`.
  const int head_bits = 8 * static_cast<int>(after - 1 - next);
  const BitBuffer head = load_big_endian(next) & ~(~BitBuffer{0} >> head_bits);
  state.bit_buffer = bit_buffer | (head | load_big_endian(after) >> head_bits) >> count;
  state.bit_count = static_cast<int>(count | kRefilledBits);
  const uint32_t escape_at = input_offset(reader, escape);
  entropy.data_end = escape_at;
  entropy.stuffed_at[entropy.stuffed_count++ % entropy.stuffed_at.size()] = escape_at;
  entropy.next = taken_to;
  entropy.plain_end = plain_end;
  return true;
}

}  // namespace

int DORVJ_ReadBits(BitReadState* state, BitBuffer bit_buffer, int bit_count, int wanted) {
  bit_buffer &= ~(~BitBuffer{0} >> bit_count);  // what was read ahead may be a marker's 0xFF
  if (refill_across_stuffing(*state, bit_buffer, bit_count)) return 1;
  JpegInfo& ji = *state->ji;
  EntropyState& entropy = ji.entropy;
  for (; bit_count < kRefilledBits; bit_count += 8) {
    // Before the last byte of the plain data, which may be the 0xFF, a byte is a byte.
    const auto byte = entropy.next + 1 < entropy.plain_end ? *entropy.next++ : next_data_byte(ji);
    if (!byte) {
      // Once the data has stopped, it yields nothing more: zeros fill the register.
      const int missing = kRefilledBits - bit_count + 7;
      entropy.padding += missing / 8 * 8;
      bit_count += missing / 8 * 8;
      break;
    }
    bit_buffer |= BitBuffer{*byte} << (kRefilledBits - bit_count);
  }
  find_plain_end(ji);
  state->bit_buffer = bit_buffer;
  state->bit_count = bit_count;
  return !ji.entropy.input_ended || bit_count - ji.entropy.padding >= wanted;
}

int DORVJ_DecodeHuffMan(BitReadState* state, BitBuffer bit_buffer, int bit_count,
                        const DerivedTbl* table, int min_length) {
  if (bit_count <= kMaxCodeLength) {
    DORVJ_ReadBits(state, bit_buffer, bit_count, 0);
    bit_buffer = state->bit_buffer;
    bit_count = state->bit_count;
  }
  int length = min_length;
  const auto code = [&] { return static_cast<int32_t>(bit_buffer >> (kRegisterBits - length)); };
  while (length <= kMaxCodeLength && code() > table->maxcode[length]) ++length;
  state->bit_buffer = bit_buffer << length;
  state->bit_count = bit_count - length;
  return length <= kMaxCodeLength ? table->huffval[code() + table->valoffset[length]] : 0;
}

bool may_go_on_after_short_mcu(JpegInfo& ji) {
  drop_buffered_bits(ji.entropy);
  ji.entropy.progress.insufficient = !ji.entropy.input_ended;
  return !ji.entropy.input_ended;
}

}  // namespace xjpeg
