// When a sequential decode takes its AC codes in pairs: off after a run of blocks that falls back
// too often, and on again after a few runs without.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/state/entropy_state.h"

namespace xjpeg::testing {
namespace {

constexpr int kRunBlocks = 2048;  // in MCUs of six blocks, 342 of them
constexpr int kBlocksInMcu = 6;

// Misses of the pair table in a run: few, or as many as one in four blocks, which turns pairs off.
constexpr uint32_t kFew = kRunBlocks / 8, kMany = kRunBlocks / 4 + 2;

struct Case {
  const char* name;
  std::vector<uint32_t> misses;  // of each run, counted only while pairs are taken
  std::string taken;             // after each run: 'p' with pairs, '-' without
};

TEST(PairTrial, TurnsPairsOffAndOnAgainByTheirMisses) {
  const Case cases[] = {
      {"photo", {kFew, kFew, kFew}, "ppp"},
      {"one busy run, then four without pairs", {kMany, kFew, kFew, kFew, kFew, kFew}, "----pp"},
      {"busy throughout", {kMany, kMany, kMany, kMany, kMany, kMany}, "----p-"},
      {"busy, then calm",
       {kMany, kMany, kMany, kMany, kMany, kMany, kFew, kFew, kFew, kFew, kFew},
       "----p----pp"},
  };
  for (const auto& [name, runs, expected] : cases) {
    PairTrial trial;
    std::string taken;
    for (const uint32_t misses : runs) {
      const bool in_pairs = trial.taken();
      for (int blocks = 0; blocks < kRunBlocks; blocks += kBlocksInMcu) {
        if (in_pairs && blocks == 0) trial.misses() += misses;
        trial.count_blocks(kBlocksInMcu);
      }
      taken += trial.taken() ? 'p' : '-';
    }
    EXPECT_EQ(taken, expected) << name;
  }
}

}  // namespace
}  // namespace xjpeg::testing
