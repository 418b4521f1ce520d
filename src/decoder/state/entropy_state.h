// Where the Huffman decoder stands in the data of a scan: live, and as a snapshot to return to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoder/state/frame.h"
#include "decoder/state/huffman_tables.h"

struct JpegInfo;

namespace xjpeg {

// What one MCU hands to the next, apart from the position in the data.
struct ScanProgress {
  std::array<int16_t, kMaxComponents> last_dc_val{};  // by position in the scan
  uint16_t eob_run = 0;                               // blocks still covered by an end-of-band run
  uint16_t restarts_to_go = 0;                        // MCUs before the next restart marker
  uint8_t next_restart_num = 0;
  // The data ended at a marker too early; MCUs are empty until a restart finds more.
  bool insufficient = false;
};

// The state between two MCUs. It holds less than a byte of data and no marker, so two snapshots
// stand at the same bit exactly when position and bit_count agree.
struct EntropySnapshot {
  uint32_t position = 0;  // input offset of the first byte that has not been touched
  ScanProgress progress;
  uint8_t bit_buffer = 0;  // what is left of the byte before it: the low bit_count bits
  uint8_t bit_count = 0;
};

// The bit register is a machine word with the next bit on top.
using BitBuffer = size_t;

struct BitReadState {
  BitBuffer bit_buffer = 0;
  int bit_count = 0;
  JpegInfo* ji = nullptr;
};

// Whether a sequential decode of whole blocks takes AC codes in pairs. They save time where one
// look-up often resolves two codes. Where values are large, as at the highest qualities or in busy
// parts of a photo, the pair table falls back on `lookup` at every other code and costs more than
// it saves. So each run of blocks decides for the next by how often it fell back, and after a few
// runs without pairs one run tries them again.
class PairTrial {
 public:
  bool taken() const { return taken_; }
  uint32_t& misses() { return misses_; }

  void count_blocks(int count) {
    blocks_ += count;
    if (blocks_ < kRunBlocks) return;
    if (taken_) {
      taken_ = kMissesPerBlock * misses_ < blocks_;
    } else {
      taken_ = ++runs_without_ == kRetryAfterRuns;
    }
    if (taken_) runs_without_ = 0;
    blocks_ = misses_ = 0;
  }

 private:
  static constexpr uint32_t kRunBlocks = 2048;
  static constexpr int kRetryAfterRuns = 4;
  // Pairs are kept while the table falls back less than once in this many blocks. Set when a
  // fall-back cost a second look-up: photos at quality 90 fell back once in 4 to 8 blocks, and
  // gained 5 to 10 per cent; one at quality 98, once a block, took 5 per cent longer with pairs
  // throughout. Now that only codes longer than the look-up fall back, the 2048x1536 cuts of an
  // 18 MP photo do so 0.08 times a block at 4:2:0 q90, 0.35 at 4:2:2 q95 and 0.54 at 4:4:4 q98,
  // and the last two took the same time with pairs throughout, within the noise of a loaded x86.
  static constexpr uint32_t kMissesPerBlock = 4;

  uint32_t blocks_ = 0;
  uint32_t misses_ = 0;
  int runs_without_ = 0;
  bool taken_ = true;
};

struct EntropyState {
  BitReadState bits;
  // The bytes from `next` up to, but not including, `plain_end` can be shifted in a word at a time.
  const uint8_t* next = nullptr;
  const uint8_t* plain_end = nullptr;
  ScanProgress progress;

  // Once the data has stopped, at a marker or at the end of the input, zeros stand in for it.
  uint8_t unread_marker = 0;
  bool input_ended = false;
  bool input_failed = false;  // not a short file but a failed read or seek; never cleared
  int padding = 0;            // how many zeros were shifted in
  uint32_t data_end = 0;      // input offset at which the data stopped

  // Input offsets of the latest stuffed bytes, for handing the register's bytes back.
  std::array<uint32_t, sizeof(BitBuffer)> stuffed_at{};
  uint8_t stuffed_count = 0;

  // The tables of the scan that is being set up, by table number.
  std::array<DerivedTbl*, kTableSlots> dc_derived{};
  std::array<DerivedTbl*, kTableSlots> ac_derived{};

  PairTrial pairs;

  bool stopped() const { return unread_marker != 0 || input_ended; }
};

}  // namespace xjpeg
