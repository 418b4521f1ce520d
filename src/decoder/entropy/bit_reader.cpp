#include "decoder/entropy/bit_reader.h"

#include "decoder/entropy/scan_data.h"

namespace xjpeg {

int DORVJ_ReadBits(BitReadState* state, BitBuffer bit_buffer, int bit_count, int wanted) {
  JpegInfo& ji = *state->ji;
  EntropyState& entropy = ji.entropy;
  bit_buffer &= ~(~BitBuffer{0} >> bit_count);  // what was read ahead may be a marker's 0xFF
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
