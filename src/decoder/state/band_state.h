// How far a decode that hands out one band per call has come.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory.h"
#include "xjpeg/mid_point.h"

namespace xjpeg {

enum class BandPhase : uint8_t {
  kNew,
  kKeepingScans,  // the preparation has paused
  kPrepared,
  kDecoding,
  kFinished,
};

// What sets a segment apart from a pass that begins at the top.
struct BandSegment {
  int32_t frame_row = 0;          // of the resume point that it is named after
  int32_t output_row = 0;         // of its first band, in the whole output
  int chroma_phase = 0;           // 1 when that is an odd row of the picture
  std::optional<MidPoint> entry;  // where its decoder starts, if not at the top
};

struct BandState {
  BandPhase phase = BandPhase::kNew;
  int32_t next_row = 0;     // of OutputGeometry::wanted: the next band's first, below its margin
  Buffer<uint8_t> overlap;  // of margin bands: the rows that the last shares with the next

  uint32_t map_asked = 0;    // may be set from any thread
  int first_mapped_row = 0;  // the iMCU row at which the maps were begun

  BandSegment segment;
};

}  // namespace xjpeg
