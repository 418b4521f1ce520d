// The one walk over the MCUs of an iMCU row. What varies is the decoders that it calls and the sink
// that takes their blocks:
//
//   void begin_mcu_row(int row)   before each MCU row of the current scan
//   Block** blocks(int col)       where the MCU in that column is to be decoded
//   void discard()                its decoder failed, and the picture goes on without it
//   void take(int col)            it is decoded, and lies inside the strip's cells
#pragma once

#include <algorithm>
#include <cstdint>

#include "decoder/control/setup/scan_list.h"
#include "decoder/entropy/dual_pass.h"
#include "decoder/entropy/sequential.h"
#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Decodes one iMCU row into lists[c], the sample rows of component c.
using IMcuRowDecoder = DecodeStatus(JpegInfo* ji, SampleRows* lists);

struct McuDecoders {
  McuDecodeFn inside;                   // for the MCUs that the output needs
  McuDecodeFn enter = nullptr;          // if set, rows are entered from the region map with this
  McuDecodeFn outside = DORVJ_SkipMcu;  // for the MCUs that must be passed to get to the others
  // For the last column, whose blocks reach past the right edge into the encoder's padding. A
  // reduced decoder that keeps only the low frequencies of a block may need the whole block there,
  // as onepass_decoders explains.
  McuDecodeFn last_column = inside;
};

// Prepares the current scan's share of the current iMCU row.
XJPEG_API void DORVJ_SetupiMcu(JpegInfo* ji);

// The pixels of the frame across one MCU: in a region child, across one of the current scan.
XJPEG_API uint32_t DORVJ_GetMcuSampleWidth(JpegInfo* ji);

// The first row of the scaled picture in the strip that the current iMCU row belongs to.
int strip_top(const JpegInfo& ji);

// The MCU column of the current scan at which a region child enters each row.
int map_entry_column(JpegInfo& ji);

// Moves on to the next iMCU row, unless `status` says that this one failed. kEnd after the last.
DecodeStatus finish_imcu_row(JpegInfo& ji, DecodeStatus status = DecodeStatus::kRowDone);

// Whether the current iMCU row goes on with the strip that the one before belongs to.
bool continues_strip(const JpegInfo& ji);

struct ColumnRange {
  int begin = 0;
  int end = 0;
};

// The MCU columns of the current scan that the output needs; none in a strip that it does not need,
// or that is blank already.
ColumnRange needed_columns(const JpegInfo& ji);

// A file that is cut off near its bottom still decodes.
bool tolerates_failure(const JpegInfo& ji);

// Starts MCU row `row` of the current scan: points at its row of the region map and, in the pass
// that builds the map, allocates that row's entries. False when they find no memory.
bool begin_mcu_row_and_map(JpegInfo& ji, int row);

// Notes where a scan's data has ended for good. False when the input has failed.
bool end_scan_row(JpegInfo& ji);

// At 1/8 and below only the DC coefficients count.
inline bool adds_to_picture(const JpegInfo& ji, const ScanInfo& scan) {
  return !ji.geometry.scale.dc_only() || scan.header.Ss == 0;
}

// Whether any scan that adds to the picture may have data for the current iMCU row.
bool has_data(const JpegInfo& ji);

// Hands the sink the needed MCUs of a row without data, as they are before any is decoded.
template <class Sink>
void pass_empty_row(ColumnRange needed, Sink& sink) {
  for (int col = needed.begin; col < needed.end; ++col) {
    sink.blocks(col);
    sink.take(col);
  }
}

// Decodes one MCU row as a chain of runs of columns, each with its own decoder: a region child
// enters at a map entry with `enter`; the columns left of the needed ones are passed with
// `outside`; the needed ones take `inside`, except the last column of the picture, which takes
// `last_column`; the rest of the row is passed with `outside`, but not by a region child, whose
// next row starts at a map entry of its own. A failed MCU ends the walk, unless the picture
// tolerates it.
template <class Sink>
bool walk_mcu_row(JpegInfo& ji, const McuDecoders& decoders, ColumnRange needed, Sink& sink) {
  const int columns = ji.scan.mcus.width;
  const McuDecodeFn outside =
      ji.dual.records.empty() ? decoders.outside : DORVJ_DecodeMcu_skip_dual;
  int col = decoders.enter ? map_entry_column(ji) : 0;
  // Inline in each of its uses, so that the sink's calls for a block stay in the loop.
  const auto run = [&](McuDecodeFn decode, int end, bool inside) __attribute__((always_inline)) {
    ji.imcu.skip_end = end;
    for (; col < end; ++col) {
      ji.imcu.mcu_col = col;
      if (!decode(&ji, sink.blocks(col))) [[unlikely]] {
        if (!tolerates_failure(ji)) return false;
        sink.discard();
      }
      if (inside) sink.take(col);
    }
    return true;
  };
  return (!decoders.enter ||
          run(decoders.enter, std::min(col + 1, needed.end), col >= needed.begin)) &&
         run(outside, needed.begin, false) &&
         run(decoders.inside, std::min(needed.end, columns - 1), true) &&
         run(decoders.last_column, needed.end, true) &&
         (decoders.enter || run(outside, columns, false));
}

// Walks the current scan's share of the current iMCU row.
template <class Sink>
bool walk_scan(JpegInfo& ji, const McuDecoders& decoders, Sink& sink) {
  DORVJ_SetupiMcu(&ji);
  const ColumnRange needed = needed_columns(ji);
  for (int row = 0; row < ji.imcu.mcu_rows; ++row) {
    sink.begin_mcu_row(row);
    if (ji.imcu.input_imcu_row >= ji.scan.empty_from) {
      pass_empty_row(needed, sink);
    } else if (!begin_mcu_row_and_map(ji, row) || !walk_mcu_row(ji, decoders, needed, sink)) {
      return false;
    }
  }
  return end_scan_row(ji);
}

// Calls `bool walk()` with each scan that adds to the picture as the current one.
template <class Walk>
DecodeStatus for_each_scan(JpegInfo& ji, Walk walk) {
  if (ji.scans.scan_count <= 1) return walk() ? DecodeStatus::kRowDone : DecodeStatus::kBadData;
  for (int index = 0; index < ji.scans.scan_count; ++index) {
    ScanInfo* scan = ji.scans.scan_info[index].get();
    if (!adds_to_picture(ji, *scan)) continue;
    DORVJ_LoadScanInfo(&ji, scan);
    ji.imcu.first_snapshot = static_cast<int>(DORVJ_GetSnapshotNumber(&ji, index));
    if (!walk()) return DecodeStatus::kBadData;
    DORVJ_SaveScanInfo(&ji, scan);
  }
  return DecodeStatus::kRowDone;
}

// Walks an iMCU row whose scans all take the same decoders.
template <class Sink>
DecodeStatus walk_imcu_row(JpegInfo& ji, const McuDecoders& decoders, Sink&& sink) {
  return for_each_scan(ji, [&] { return walk_scan(ji, decoders, sink); });
}

// The sink of a walk that only moves the entropy decoder on.
struct NoSink {
  void begin_mcu_row(int) {}
  Block** blocks(int) { return nullptr; }
  void discard() {}
  void take(int) {}
};

}  // namespace xjpeg
