// The AC coefficients of one block of a sequential scan (T.81 F.2.2.2). Decoding and skipping take
// the same bits from any data, sound or not, so a decode may mix them as it likes.
#pragma once

#include "decoder/entropy/bit_reader.h"
#include "kernels/cpu.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// Decodes one AC code of a block at `position` in the zig-zag order. False when it ends the block.
template <bool kRefill>
XJPEG_INLINE bool decode_ac_code(BitReader& reader, const DerivedTbl& table,
                                 const uint8_t*& position, Block* block) {
  const Code code = reader.decode<kRefill>(table);
  if (code.has_value()) [[likely]] {
    position += code.run();
    block[*position++] = reader.receive<kWithValue>(code);
    return true;
  }
  reader.drop(code.total_bits());
  position += kZeroRunLength;
  return !ends_block(code);
}

// Stores each coefficient whose code begins at a zig-zag position from `k` to `last`. Returns the
// position at which the next code begins, kBlockSize or more when the block has ended. With
// `kEveryOther`, the codes at odd counts take the bits that the refill before them left.
template <bool kEveryOther = BitReader::kRefillsEveryOther>
XJPEG_INLINE size_t decode_ac(BitReader& reader, const DerivedTbl& table, size_t k, size_t last,
                              Block* block) {
  static_assert(!kEveryOther || BitReader::kWide, "a narrow register holds one code at a time");
  // Walking the order itself spares a register, which a 32-bit processor is short of.
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* position = order + k;
  while (position <= order + last) {
    if (!decode_ac_code<true>(reader, table, position, block)) return kBlockSize;
    if constexpr (kEveryOther) {
      if (position > order + last) break;
      if (!decode_ac_code<false>(reader, table, position, block)) return kBlockSize;
    }
  }
  return position - order;
}

// Takes the codes of one pair entry at zig-zag position `k`, or one code through `lookup` where
// the entry does not serve, which counts in `misses`. False when the block has ended.
XJPEG_INLINE bool decode_pair(BitReader& reader, const DerivedTbl& table, size_t& k, Block* block,
                              uint32_t& misses) {
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const AcPair pair = table.ac_pairs[reader.look<DerivedTbl::kPairBits>()];
  const size_t first = k + pair.run();
  const size_t second = first + pair.second_offset();
  if (second >= kBlockSize) [[unlikely]] {
    ++misses;
    const uint8_t* position = order + k;
    const bool more = decode_ac_code<true>(reader, table, position, block);
    k = position - order;
    return more;
  }
  block[order[second]] = pair.second();
  block[order[first]] = reader.peek_value(pair.shift(), pair.bias());
  reader.drop(pair.total_bits());
  k = second + 1;
  return !pair.ends_block();
}

// decode_ac() over the whole block, two codes at a time where one look-up resolves both, which
// roughly halves the chain of dependent look-ups that bounds a decode. Every other code that
// `lookup` resolves takes one look-up too, so the chain never grows. A second code is taken only
// where it still begins within the block.
XJPEG_INLINE size_t decode_whole_ac(BitReader& reader, const DerivedTbl& table, Block* block,
                                    uint32_t& misses) {
  if (!table.ac_pairs.data()) [[unlikely]]
    return decode_ac(reader, table, 1, kBlockSize - 1, block);
  size_t k = 1;
  while (k < kBlockSize) {
    if (!decode_pair(reader, table, k, block, misses)) return kBlockSize;
  }
  return kBlockSize;
}

// Passes over the rest of a block from zig-zag position `k` on.
XJPEG_INLINE void skip_ac(BitReader& reader, const DerivedTbl& table, size_t k) {
  const SkipEntry* skip_table = table.ac_skip.data();
  while (k < kBlockSize) {
    if (skip_table) [[likely]] {
      // An entry knows nothing of the block's last position: its later codes may be the next
      // block's.
      const size_t entry = skip_table[reader.look<kSkipBits>()];
      const size_t passed = entry >> 8;
      if (k + passed <= kBlockSize) [[likely]] {
        reader.drop(entry & kBitCountMask);
        k += passed;
        continue;
      }
      // More than the block has left, which is its end where the entry's last code is an EOB that
      // lies inside it. Without an EOB, `passed` is below kSkipEndsBlock and the unsigned
      // difference wraps to more than any block has, so one test sends those entries, and an EOB
      // past the block, to the look-up below.
      if (passed - kSkipEndsBlock < kBlockSize - k) [[likely]]
        return reader.drop(entry & kBitCountMask);
    }
    const Code code = reader.decode(table);
    reader.drop(code.total_bits());
    if (ends_block(code)) return;
    k += code.run() + 1;
  }
}

// With 8-bit samples a larger DC value can only come from damaged data.
inline constexpr int kMaxDcValue = 2047;
constexpr bool is_sound_dc(int value) { return value >= -kMaxDcValue && value <= kMaxDcValue; }

}  // namespace xjpeg
