// The list walk of a refinement scan against the mask walk, on every processor.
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

// Sparse and dense noise, and blocks of long zero runs between known coefficients, which need
// runs of 16 zeros and more correction bits than one word holds.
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
  }
  return blocks;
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

TEST(RefineWalks, ListWritesWhatMasksWrite) {
  const std::vector<Block> blocks = sample_blocks();
  const RefineBand bands[] = {{1, 63, 0}, {1, 63, 1}, {1, 63, 3},  {1, 5, 1},
                              {6, 63, 2}, {1, 1, 0},  {63, 63, 0}, {20, 50, 0}};
  for (const RefineBand band : bands) {
    for (const bool gather : {false, true}) {
      const Output masks = run<refine_by_masks>(blocks, band, gather);
      if (gather && band.last - band.first > 40) {
        EXPECT_GT(masks.counts[kSixteenZeros], 0u);
      }
      EXPECT_EQ(run<refine_by_list>(blocks, band, gather), masks)
          << "band " << band.first << ".." << band.last << ", bit " << band.Al
          << (gather ? ", counting" : ", writing");
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
