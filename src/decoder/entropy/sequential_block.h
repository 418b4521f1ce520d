// The AC coefficients of one block of a sequential scan (T.81 F.2.2.2). Decoding and skipping take
// the same bits from any data, sound or not, so a decode may mix them as it likes.
#pragma once

#include <algorithm>

#include "decoder/entropy/bit_reader.h"
#include "kernels/cpu.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// Tells take_ac_code() that decode_plain() found the code.
inline constexpr bool kFromPlainData = true;

// Takes the AC code `code`, which begins at `position` in the zig-zag order, and its value. False
// when it ends the block.
template <bool kPlain = false>
XJPEG_INLINE bool take_ac_code(BitReader& reader, Code code, const uint8_t*& position,
                               Block* block) {
  if (code.has_value()) [[likely]] {
    position += code.run();
    block[*position++] = kPlain ? reader.receive_plain(code) : reader.receive<kWithValue>(code);
    return true;
  }
  if constexpr (kPlain) {
    reader.drop_plain(code.total_bits());
  } else {
    reader.drop(code.total_bits());
  }
  position += kZeroRunLength;
  return !ends_block(code);
}

// Decodes one AC code of a block at `position` in the zig-zag order. False when it ends the block.
template <bool kRefill>
XJPEG_INLINE bool decode_ac_code(BitReader& reader, const DerivedTbl& table,
                                 const uint8_t*& position, Block* block) {
  return take_ac_code(reader, reader.decode<kRefill>(table), position, block);
}

// What became of a code that decode_plain() looked up.
enum class PlainCode { kEndsBlock, kTaken, kUnresolved };

template <bool kRefill>
XJPEG_INLINE PlainCode take_plain_code(BitReader& reader, const DerivedTbl& table,
                                       const uint8_t*& position, Block* block) {
  const Code code = reader.decode_plain<kRefill>(table);
  if (BitReader::unresolved(code)) [[unlikely]]
    return PlainCode::kUnresolved;
  return take_ac_code<kFromPlainData>(reader, code, position, block) ? PlainCode::kTaken
                                                                     : PlainCode::kEndsBlock;
}

// Decodes the codes of a block from `position` on, as decode_ac() does, for as long as the
// reader's plain data surely holds them: every code takes a position at least, so the codes that
// begin up to `plain_last` are no more than plain_codes(). Stops early at a code that the look-up
// does not resolve. False when the block has ended.
template <bool kEveryOther>
XJPEG_INLINE bool decode_plain_ac(BitReader& reader, const DerivedTbl& table,
                                  const uint8_t*& position, const uint8_t* last, Block* block) {
  const uint8_t* const plain_last =
      position + std::clamp<ptrdiff_t>(reader.plain_codes(), 0, last + 1 - position) - 1;
  while (position <= plain_last) {
    PlainCode taken = take_plain_code<true>(reader, table, position, block);
    if (kEveryOther && taken == PlainCode::kTaken && position <= plain_last) {
      taken = take_plain_code<false>(reader, table, position, block);
    }
    if (taken == PlainCode::kEndsBlock) return reader.end_plain(), false;
    if (taken == PlainCode::kUnresolved) break;
  }
  reader.end_plain();
  return true;
}

// Stores each coefficient whose code begins at a zig-zag position from `k` to `last`. Returns the
// position at which the next code begins, kBlockSize or more when the block has ended. With
// `kEveryOther`, the codes at odd counts take the bits that the refill before them left. With
// `kPlainFirst`, the codes in plain data go first, without tests in their refills.
template <bool kEveryOther = BitReader::kRefillsEveryOther,
          bool kPlainFirst = kRefillsUntestedInPlainData>
XJPEG_INLINE size_t decode_ac(BitReader& reader, const DerivedTbl& table, size_t k, size_t last,
                              Block* block) {
  static_assert(!kEveryOther || BitReader::kWide, "a narrow register holds one code at a time");
  // Walking the order itself spares a register, which a 32-bit processor is short of.
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* position = order + k;
  if (kPlainFirst && !decode_plain_ac<kEveryOther>(reader, table, position, order + last, block)) {
    return kBlockSize;
  }
  while (position <= order + last) {
    if (!decode_ac_code<true>(reader, table, position, block)) return kBlockSize;
    if constexpr (kEveryOther) {
      if (position > order + last) break;
      if (!decode_ac_code<false>(reader, table, position, block)) return kBlockSize;
    }
  }
  return position - order;
}

// decode_ac() over the whole block, two codes at a time where one look-up resolves both, which
// roughly halves the chain of dependent look-ups that bounds a decode. The second code is taken
// only where it still begins within the block; the first takes `lookup`'s path where the pair
// table leaves it unresolved, which counts in `misses`.
XJPEG_INLINE size_t decode_whole_ac(BitReader& reader, const DerivedTbl& table, Block* block,
                                    uint32_t& misses) {
  const AcPair* const pairs = table.ac_pairs.data();
  if (!pairs) [[unlikely]]
    return decode_ac(reader, table, 1, kBlockSize - 1, block);
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* const last_with_second = order + kBlockSize - 2;
  const uint8_t* position = order + 1;
  while (position < order + kBlockSize) {
    const AcPair pair = pairs[reader.look<DerivedTbl::kPairBits>()];
    const uint8_t* const first = position + pair.run();
    if (!pair.resolved() || first > last_with_second) [[unlikely]] {
      ++misses;
      if (!decode_ac_code<true>(reader, table, position, block)) return kBlockSize;
      continue;
    }
    const uint8_t* const second = first + 1 + pair.second_run();
    block[*second] = pair.second();
    block[*first] = pair.value();
    reader.drop(pair.total_bits());
    if (pair.ends_block()) return kBlockSize;
    position = second + (pair.second() != 0);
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
