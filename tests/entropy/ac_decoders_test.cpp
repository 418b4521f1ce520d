// Every way of taking a sequential block's AC codes, on every machine, over random tables and the
// bits of random blocks: a refill per code or per two, pairs of codes, and skipping. Each processor
// takes only some of them in a real decode, and the pairs only in large pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

#include "decoder/entropy/derived_tables.h"
#include "decoder/entropy/sequential_block.h"
#include "support/bytes.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

// Past the 10 bits that the AC values of 8-bit samples take, so that the skip entries reach their
// bound.
constexpr int kMaxAcSize = 12;
constexpr uint8_t kEndOfBlock = 0x00, kZeroRun = 0xF0;

// A prefix code of random shape over random symbols, EOB and ZRL among them. Each leaf of a random
// binary tree is a code; the last of the longest stays unused, as all ones must.
HuffTbl random_table(Random& random) {
  std::vector<uint8_t> symbols{kEndOfBlock, kZeroRun};
  for (int run = 0; run < 16; ++run) {
    for (int size = 1; size <= kMaxAcSize; ++size) {
      if (random.between(0, 2) == 0) symbols.push_back(static_cast<uint8_t>(run << 4 | size));
    }
  }
  std::vector<int> depths{0};
  while (depths.size() < symbols.size() + 1) {
    const size_t leaf = random.between(0, static_cast<int>(depths.size()) - 1);
    if (depths[leaf] == kMaxCodeLength) continue;
    ++depths[leaf];
    depths.push_back(depths[leaf]);
  }
  std::ranges::sort(depths);
  depths.pop_back();
  for (size_t i = symbols.size() - 1; i > 0; --i) {
    std::swap(symbols[i], symbols[random.between(0, static_cast<int>(i))]);
  }
  HuffTbl table;
  for (size_t i = 0; i < symbols.size(); ++i) {
    ++table.bits[depths[i]];
    table.huffval[i] = symbols[i];
  }
  return table;
}

// A table whose codes, with their values, take nearly all the bits that a look-up resolves, and
// a position each.
HuffTbl long_codes_table() {
  HuffTbl table;
  table.bits[DerivedTbl::kLookupBits - 1] = 2;  // leaves room for the sign after the code
  table.huffval[0] = kEndOfBlock;
  table.huffval[1] = kMaxAcSize;
  return table;
}

struct Codes {
  std::array<uint32_t, kMaxSymbols> code{};
  std::array<int, kMaxSymbols> length{};
};

Codes codes_of(const HuffTbl& table) {
  Codes codes;
  int index = 0;
  uint32_t code = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length, code *= 2) {
    for (int n = 0; n < table.bits[length]; ++n, ++code) {
      const uint8_t symbol = table.huffval[index++];
      codes.code[symbol] = code;
      codes.length[symbol] = length;
    }
  }
  return codes;
}

class BitStream {
 public:
  void put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | (bits >> i & 1));
      if (++used_ == 8) bytes_.push_back(byte_), used_ = 0;
    }
    written_ += count;
  }
  size_t written() const { return written_; }
  // The bytes, with zeros enough after them for any look-ahead.
  Bytes finish() {
    if (used_) put(0, 8 - used_);
    bytes_.resize(bytes_.size() + 64);
    return bytes_;
  }

 private:
  Bytes bytes_;
  uint8_t byte_ = 0;
  int used_ = 0;
  size_t written_ = 0;
};

using Coefficients = std::array<Block, kBlockSize>;  // in natural order

// The AC codes of random blocks with the symbols of `table`: some end early, some run to the end.
struct Blocks {
  std::vector<Coefficients> blocks;
  // By zig-zag position: where the code of each coefficient began, which is what a head counts.
  std::vector<std::array<int, kBlockSize>> began;
  std::vector<size_t> ends;  // bit after each block
  // The row-major index of the last position that a code reached: a coefficient's, or the last
  // that a ZRL passed. 0 where the block has no AC code before its EOB.
  std::vector<uint8_t> last;
  Bytes bytes;
};

Blocks random_blocks(Random& random, const HuffTbl& table, int count) {
  const Codes codes = codes_of(table);
  const int symbols = std::accumulate(table.bits.begin(), table.bits.end(), 0);
  Blocks out;
  BitStream writer;
  for (int b = 0; b < count; ++b) {
    Coefficients block{};
    std::array<int, kBlockSize> began{};
    const int early_end = random.between(1, 12);
    int reached = 0;
    for (int k = 1; k < kBlockSize;) {
      const uint8_t symbol = table.huffval[random.between(0, symbols - 1)];
      const int run = symbol >> 4, size = symbol & 0xF;
      if (symbol == kEndOfBlock) {
        if (random.between(1, early_end) != 1) continue;
        writer.put(codes.code[symbol], codes.length[symbol]);
        break;
      }
      if (k + run >= kBlockSize) continue;
      writer.put(codes.code[symbol], codes.length[symbol]);
      began[std::min(k + run, kBlockSize - 1)] = k;
      k += run;
      reached = k;
      if (size != 0) {
        const int magnitude = random.between(1 << (size - 1), (1 << size) - 1);
        const bool negative = random.between(0, 1);
        block[DORVJ_NATURAL_ORDER[k]] = static_cast<Block>(negative ? -magnitude : magnitude);
        writer.put(negative ? (1 << size) - 1 - magnitude : magnitude, size);
      }
      ++k;
    }
    out.blocks.push_back(block);
    out.began.push_back(began);
    out.ends.push_back(writer.written());
    out.last.push_back(DORVJ_NATURAL_ORDER[reached]);
  }
  out.bytes = writer.finish();
  return out;
}

// A pass that reads nothing but the plain bytes of `data`.
std::unique_ptr<JpegInfo> reading(const Bytes& data) {
  auto ji = std::make_unique<JpegInfo>();
  ji->entropy.next = data.data();
  ji->entropy.plain_end = data.data() + data.size() - 2 * sizeof(BitBuffer);
  ji->entropy.bits.ji = ji.get();
  return ji;
}

size_t bits_taken(const JpegInfo& ji, const Bytes& data) {
  return 8 * static_cast<size_t>(ji.entropy.next - data.data()) - ji.entropy.bits.bit_count;
}

// Takes one block of AC codes into `block`, which starts empty. Returns the row-major index of the
// block's last coefficient where the way names it, else kNamesNone.
using TakeBlock = int(BitReader& reader, const DerivedTbl& table, Block* block);
constexpr int kNamesNone = -1;

template <bool kEveryOther, bool kPlainFirst>
int one_refill_per(BitReader& reader, const DerivedTbl& table, Block* block) {
  decode_ac<kEveryOther, kPlainFirst>(reader, table, 1, kBlockSize - 1, block);
  return kNamesNone;
}

template <bool kEveryOther, bool kPlainFirst>
int naming_the_last(BitReader& reader, const DerivedTbl& table, Block* block) {
  return decode_whole_block<kEveryOther, kPlainFirst>(reader, table, block);
}

int in_pairs(BitReader& reader, const DerivedTbl& table, Block* block) {
  uint32_t misses = 0;
  decode_whole_ac(reader, table, block, misses);
  return kNamesNone;
}

// The head that a reduced transform keeps, then the rest passed over.
template <int kHead, bool kEveryOther = BitReader::kRefillsEveryOther, int kBits = kSkipBits>
int head_then_skip(BitReader& reader, const DerivedTbl& table, Block* block) {
  skip_ac<kEveryOther, kBits>(reader, table, decode_ac(reader, table, 1, kHead, block));
  return kNamesNone;
}

constexpr bool kEveryOther = BitReader::kRefillsEveryOther;

// A way keeps the coefficients whose codes begin at zig-zag positions up to `last_kept`, and skips
// through the wide skip table where `wide`.
struct Way {
  const char* name;
  TakeBlock* take;
  int last_kept;
  bool wide = false;
};

TEST(AcDecoders, EveryWayTakesTheBlocksAndTheirBitsExactly) {
  std::vector<Way> ways = {
      {"a refill per code", one_refill_per<false, false>, kBlockSize - 1},
      {"a refill per code, untested in plain data", one_refill_per<false, true>, kBlockSize - 1},
      {"naming the last, a refill per code", naming_the_last<false, false>, kBlockSize - 1},
      {"naming the last, untested in plain data", naming_the_last<false, true>, kBlockSize - 1},
      {"pairs of codes", in_pairs, kBlockSize - 1},
      {"a head of 18, then skipped", head_then_skip<18>, 18},
      {"a head of 5, then skipped", head_then_skip<5>, 5},
      {"all skipped", head_then_skip<0, false>, 0},
      {"a head of 5, then skipped 16 bits at a time", head_then_skip<5, kEveryOther, kWideSkipBits>,
       5, true},
      {"all skipped 16 bits at a time", head_then_skip<0, false, kWideSkipBits>, 0, true},
  };
  // A 32-bit register holds one code at a time, and refills for each.
  if constexpr (BitReader::kWide) {
    ways.push_back(
        {"a refill per two codes", one_refill_per<BitReader::kWide, false>, kBlockSize - 1});
    ways.push_back({"a refill per two codes, untested in plain data",
                    one_refill_per<BitReader::kWide, true>, kBlockSize - 1});
    ways.push_back({"all skipped, a refill per two look-ups", head_then_skip<0, true>, 0});
    ways.push_back({"all skipped 16 bits at a time, a refill per two",
                    head_then_skip<0, true, kWideSkipBits>, 0, true});
    ways.push_back({"naming the last, a refill per two codes, untested in plain data",
                    naming_the_last<BitReader::kWide, true>, kBlockSize - 1});
  }
  Random random(24);
  int tables = 0;
  for (int trial = 0; trial < 80; ++trial) {
    const HuffTbl table = random_table(random);
    DerivedTbl derived;
    ASSERT_TRUE(derive_table(table, false, false, {.pairs = true, .skip = true}, derived));
    DerivedTbl wide;
    ASSERT_TRUE(derive_table(table, false, false, {.wide_skip = true}, wide));
    const bool has_long_codes = std::any_of(&table.bits[DerivedTbl::kLookupBits], table.bits.end(),
                                            [](int n) { return n; });
    if (has_long_codes && derived.long_count == 0) continue;  // they need a whole input
    ++tables;
    const Blocks blocks = random_blocks(random, table, 300);
    for (const Way& way : ways) {
      const auto ji = reading(blocks.bytes);
      for (size_t b = 0; b < blocks.blocks.size(); ++b) {
        Coefficients block{};
        BitReader reader(*ji);
        const int last = way.take(reader, way.wide ? wide : derived, block.data());
        ASSERT_TRUE(reader.finish());
        if (last != kNamesNone) {
          ASSERT_EQ(last, blocks.last[b]) << way.name << ", trial " << trial << ", block " << b;
        }
        Coefficients expected = blocks.blocks[b];
        for (int k = 1; k < kBlockSize; ++k) {
          if (blocks.began[b][k] > way.last_kept) expected[DORVJ_NATURAL_ORDER[k]] = 0;
        }
        expected[0] = 0;
        ASSERT_EQ(block, expected) << way.name << ", trial " << trial << ", block " << b;
        ASSERT_EQ(bits_taken(*ji, blocks.bytes), blocks.ends[b])
            << way.name << ", trial " << trial << ", block " << b;
      }
    }
  }
  EXPECT_GE(tables, 40);
}

// A wide register refills before every other skip look-up, and so holds two entries and a look only
// while no entry takes more bits than skip_entry_bits() allows. Plain test data would not show a
// wider one: the bits past the register's count are still the data's, except after a stuffed byte.
TEST(AcDecoders, NoSkipEntryTakesMoreBitsThanTwoAndALookLeave) {
  Random random(31);
  for (const bool wide : {false, true}) {
    const int width = wide ? kWideSkipBits : kSkipBits;
    int at_bound = 0;
    for (int trial = 0; trial < 80; ++trial) {
      DerivedTbl derived;
      ASSERT_TRUE(derive_table(random_table(random), false, false,
                               {.skip = !wide, .wide_skip = wide}, derived));
      const Buffer<SkipEntry>& skips = wide ? derived.ac_wide_skip : derived.ac_skip;
      ASSERT_EQ(skips.size(), size_t{1} << width);
      for (const SkipEntry entry : skips) {
        const int bits = entry & kBitCountMask;
        ASSERT_LE(bits, skip_entry_bits(width)) << "width " << width << ", trial " << trial;
        at_bound += bits == skip_entry_bits(width);
      }
    }
    EXPECT_GT(at_bound, 0) << "width " << width;
  }
}

// The codes taken without tests in their refills: from the start of any block, with the plain
// data ending anywhere after it, they stay before that end and are the block's own.
TEST(AcDecoders, CodesTakenWithoutTestsStayInThePlainData) {
  Random random(25);
  int stopped_short = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const HuffTbl table = trial % 2 ? random_table(random) : long_codes_table();
    DerivedTbl derived;
    ASSERT_TRUE(derive_table(table, false, false, {}, derived));
    const Blocks blocks = random_blocks(random, table, 100);
    for (size_t b = 1; b < blocks.blocks.size(); ++b) {
      const size_t start = blocks.ends[b - 1];
      const auto ji = reading(blocks.bytes);
      ji->entropy.next = blocks.bytes.data() + start / 8;
      ji->entropy.plain_end = ji->entropy.next + sizeof(BitBuffer) + random.between(0, 64);
      BitReader reader(*ji);
      reader.take(static_cast<int>(start % 8));
      Coefficients block{};
      const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
      const uint8_t* position = order + 1;
      const bool goes_on = decode_plain_ac<BitReader::kRefillsEveryOther>(
          reader, derived, position, order + kBlockSize - 1, block.data());
      ASSERT_TRUE(reader.finish());
      ASSERT_LT(ji->entropy.next, ji->entropy.plain_end) << "trial " << trial << ", block " << b;
      Coefficients expected = blocks.blocks[b];
      const size_t taken = goes_on ? position - order : kBlockSize;
      for (size_t k = 1; k < kBlockSize; ++k) {
        if (blocks.began[b][k] >= static_cast<int>(taken)) expected[DORVJ_NATURAL_ORDER[k]] = 0;
      }
      expected[0] = 0;
      ASSERT_EQ(block, expected) << "trial " << trial << ", block " << b;
      stopped_short += goes_on;
    }
  }
  EXPECT_GE(stopped_short, 100);  // blocks whose plain data ended before they did
}

}  // namespace
}  // namespace xjpeg::testing
