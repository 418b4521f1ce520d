/*
 * Decodes or passes over one MCU of a sequential scan, storing only as many coefficients as the
 * caller's scale needs. For each block, decode_blocks() takes the DC term, stores coefficients up
 * to its head and skips the remaining codes, so that the next block begins at the right bit. The
 * entry points wrap an instance of it, mostly to record snapshots or to enter from the region map.
 */
#include "decoder/entropy/sequential.h"

#include "decoder/entropy/mcu_frame.h"
#include "decoder/entropy/sequential_block.h"
#include "kernels/strategies.h"

namespace xjpeg {
namespace {

// The other heads that a decoder may keep of each block.
constexpr int kWholeBlock = kBlockSize - 1;
constexpr int kDcOnly = 0;
constexpr int kNothing = -1;

// Whether a decoder of DC terms alone fails on an unsound one.
enum class DcTest { kNone, kRange };

// kHead is the last zig-zag position at which a stored AC code may begin. With kHead 4, a code
// that begins at 4 with a run of 3 is stored at 7, and skip_ac() goes on from 8.
template <int kHead, DcTest kTest, int kSkipWidth>
XJPEG_INLINE bool decode_blocks(JpegInfo& ji, Block** blocks) {
  constexpr bool kMayPair = kHead == kWholeBlock && kDecodesInPairs;
  PairTrial& pairs = ji.entropy.pairs;
  const bool in_pairs = kMayPair && pairs.taken();
  BitReader reader(ji);
  bool sound = true;
  for (McuBlock& block : ji.scan.blocks()) {
    const int16_t dc = decode_dc(reader, block, ji.entropy.progress);
    size_t k = 1;
    if constexpr (kHead != kNothing) {
      Block* coefficients = *blocks++;
      coefficients[0] = dc;
      if constexpr (kHead == kWholeBlock && kNamesLastCoefficients) {
        block.last_coefficient = decode_whole_block(reader, *block.ac_table, coefficients);
      } else {
        k = in_pairs ? decode_whole_ac(reader, *block.ac_table, coefficients, pairs.misses())
                     : decode_ac(reader, *block.ac_table, k, kHead, coefficients);
      }
    }
    // An unsound term does not end the loop; the other blocks are still read and the failure is
    // returned at the end.
    if constexpr (kTest == DcTest::kRange) sound &= is_sound_dc(dc);
    if constexpr (kHead != kWholeBlock) {
      // Where decode_ac() met an EOB, k is at least kBlockSize and this takes no bits.
      skip_ac<BitReader::kRefillsEveryOther, kSkipWidth>(reader, *block.ac_table, k);
    }
  }
  if (kMayPair) pairs.count_blocks(ji.scan.blocks_in_mcu);
  // finish() stands first so that it runs for an unsound MCU too.
  return reader.finish() && sound;
}

// Only the decoders that keep the DC terms alone or nothing run at 1/8, where large inputs have
// wide skip tables; the others would pass over code by code.
template <int kHead, DcTest kTest>
XJPEG_INLINE bool decode_scan_blocks(JpegInfo& ji, Block** blocks) {
  if constexpr (kHead == kDcOnly || kHead == kNothing) {
    if (skips_wide(ji)) return decode_blocks<kHead, kTest, kWideSkipBits>(ji, blocks);
  }
  return decode_blocks<kHead, kTest, kSkipBits>(ji, blocks);
}

template <int kHead, DcTest kTest = DcTest::kNone>
constexpr McuDecodeFn kKeep = decode_mcu<decode_scan_blocks<kHead, kTest>>;

}  // namespace

int DORVJ_DecodeMcu(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<kKeep<kWholeBlock>>(ji, blocks);
}

int DORVJ_DecodeMcu_2to1(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<kKeep<kHalfScaleHead>>(ji, blocks);
}

int DORVJ_DecodeMcu_4to1(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<kKeep<kQuarterScaleHead>>(ji, blocks);
}

int DORVJ_DecodeMcu_8to1(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<kKeep<kDcOnly, DcTest::kRange>>(ji, blocks);
}

int decode_dc_terms(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<kKeep<kDcOnly>>(ji, blocks);
}

int DORVJ_DecodeMcuRegion(JpegInfo* ji, Block** blocks) {
  return entering_from_map<kKeep<kWholeBlock>>(ji, blocks);
}

int DORVJ_DecodeMcu_2to1Region(JpegInfo* ji, Block** blocks) {
  return entering_from_map<kKeep<kHalfScaleHead>>(ji, blocks);
}

int DORVJ_DecodeMcu_4to1Region(JpegInfo* ji, Block** blocks) {
  return entering_from_map<kKeep<kQuarterScaleHead>>(ji, blocks);
}

int DORVJ_DecodeMcu_8to1Region(JpegInfo* ji, Block** blocks) {
  return entering_from_map<kKeep<kDcOnly>>(ji, blocks);
}

int DORVJ_DecodeMcuScan(JpegInfo* ji, Block** blocks, uint32_t defer_valid) {
  // Recorded before the decode, so that the snapshot holds the state in which this MCU begins.
  if (!defer_valid) record_snapshot(*ji);
  return kKeep<kNothing>(ji, blocks);
}

int DORVJ_SkipMcu(JpegInfo* ji, Block** blocks) {
  // A jump to the next restart marker would leave holes in a map.
  if (ji->scan.header.restart_interval != 0 && !records_snapshots(*ji)) {
    // The restart comes first because an interval is passed over only while restarts_to_go is
    // still the full interval. With an interval of 4, passing at column 8 sets passed_end to 12
    // and restarts_to_go to 0; columns 9 to 11 then return 1 without a restart, which waits for
    // column 12.
    if (ji->imcu.mcu_col >= ji->imcu.passed_end && !restart_if_due(*ji)) return 0;
    if (DORVJ_SkipMcuUsingRST(ji) != RestartSkip::kDecode) return 1;
  }
  return recording_snapshots<kKeep<kNothing>>(ji, blocks);
}

}  // namespace xjpeg
