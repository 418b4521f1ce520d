// The walk of a refinement scan against one that goes position by position, as the definition of
// the scan does, on every processor.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "encoder/progressive/refine_walks.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

using namespace enc;

struct alignas(32) Block : std::array<int16_t, kBlockSize> {};

// Sparse and dense noise, blocks of long zero runs between known coefficients, which need runs of
// 16 zeros and more correction bits than one word holds, and blocks whose known coefficients wait
// across the middle of the block.
std::vector<Block> sample_blocks() {
  std::vector<Block> blocks(600);
  Random random(7);
  for (size_t n = 0; n < blocks.size(); ++n) {
    Block& block = blocks[n];
    const int zero_percent = std::array{20, 60, 90, 98}[n % 4];
    for (int16_t& value : block) {
      const int magnitude = random.between(0, 99) < zero_percent ? 0 : random.between(1, 40);
      value = static_cast<int16_t>(random.between(0, 1) ? magnitude : -magnitude);
    }
    if (n % 5 == 0) {
      for (int k = 1; k < kBlockSize - 1; ++k) block[k] = k % 19 == 0 ? -6 : 0;
      block[kBlockSize - 1] = static_cast<int16_t>(n % 2 ? 1 : -5);
    }
    if (n % 5 == 1) {  // known ones at the top of the lower half, then fresh ones above it
      block.fill(0);
      for (const int k : {26, 33, 35}) block[k] = static_cast<int16_t>(n % 2 ? 1 : -1);
      for (const int k : {29, 31, 40}) block[k] = static_cast<int16_t>(n % 3 ? 6 : -7);
    }
  }
  return blocks;
}

// Every position of the band in turn: a zero lengthens the run, a known coefficient adds its
// correction bit, a fresh one ends the run with a symbol, and runs of 16 zeros are cut off where
// the next non-zero coefficient lies before the block's last fresh one.
void refine_by_definition(BitWriter* writer, PhuffState* coder, const int16_t* block,
                          RefineBand band) {
  const int table = coder->ac_tbl_no;
  const auto magnitude = [&](int k) { return std::abs(block[k]) >> band.Al; };
  int last_fresh = -1;
  for (int k = band.first; k <= band.last; ++k) last_fresh = magnitude(k) == 1 ? k : last_fresh;

  std::vector<int> waiting;
  const auto put_waiting = [&] {
    for (const int bit : waiting) xjpeg_emit_buffered_bits(writer, coder, {uint64_t(bit) << 63, 1});
    waiting.clear();
  };
  if (last_fresh >= 0) xjpeg_emit_eobrun(writer, coder);
  int zeros = 0;
  for (int k = band.first; k <= band.last; ++k) {
    if (magnitude(k) == 0) {
      ++zeros;
      continue;
    }
    for (; zeros > kMaxZeroRun && k <= last_fresh; zeros -= kMaxZeroRun + 1) {
      xjpeg_emit_symbol(writer, coder, table, kSixteenZeros);
      put_waiting();
    }
    if (magnitude(k) > 1) {
      waiting.push_back(magnitude(k) & 1);
      continue;
    }
    xjpeg_emit_symbol(writer, coder, table, zeros << 4 | 1);
    if (!coder->gather) writer->put(block[k] >= 0, 1);
    put_waiting();
    zeros = 0;
  }
  if (last_fresh == band.last) return;
  CorrectionBits rest{0, static_cast<int>(waiting.size())};
  for (size_t i = 0; i < waiting.size(); ++i) rest.bits |= uint64_t(waiting[i]) << (63 - i);
  end_band(writer, coder, rest);
}

// Writes the blocks with `walk` into a buffer, or counts their symbols, and returns what came out.
struct Output {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> counts;
  bool operator==(const Output&) const = default;
};

template <auto kWalk>
Output run(const std::vector<Block>& blocks, RefineBand band, bool gather) {
  EncDerivedTbl codes{};
  for (int symbol = 0; symbol < 256; ++symbol) codes.set(symbol, symbol, 8);
  const auto coder = std::make_unique<PhuffState>();
  coder->gather = gather;
  coder->ac_tbl_no = 0;
  coder->derived[0] = &codes;

  std::vector<uint8_t> buffer(blocks.size() * 1024);
  BitWriter writer{.next = buffer.data()};
  for (const Block& block : blocks) kWalk(&writer, coder.get(), block.data(), band);
  xjpeg_emit_eobrun(&writer, coder.get());
  writer.finish();
  buffer.resize(writer.next - buffer.data());
  return {buffer, {coder->counts[0], coder->counts[0] + kCountedSymbols}};
}

TEST(RefineWalks, WriteAndCountWhatTheDefinitionGives) {
  const std::vector<Block> blocks = sample_blocks();
  const RefineBand bands[] = {{1, 63, 0}, {1, 63, 1}, {1, 63, 3},  {1, 5, 1},
                              {6, 63, 2}, {1, 1, 0},  {63, 63, 0}, {20, 50, 0}};
  for (const RefineBand band : bands) {
    for (const bool gather : {false, true}) {
      const Output expected = run<refine_by_definition>(blocks, band, gather);
      if (gather && band.last - band.first > 40) {
        EXPECT_GT(expected.counts[kSixteenZeros], 0u);
      }
      EXPECT_EQ(run<refine_block>(blocks, band, gather), expected)
          << "band " << band.first << ".." << band.last << ", bit " << band.Al
          << (gather ? ", counting" : ", writing");
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
