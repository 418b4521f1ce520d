// The source columns and rows that the resizers read for each output column and row.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/runs.h"
#include "pixel/sample_positions.h"

namespace xjpeg {

// The two source samples that each output sample takes along one axis.
struct Taps {
  SamplePositions first;
  SamplePositions second;

  static constexpr Taps quarters(int32_t source, int32_t output) {
    return {SamplePositions::first_quarter(source, output),
            SamplePositions::third_quarter(source, output)};
  }

  // As `quarters`, but the offset is rounded down before it is tripled.
  static constexpr Taps coarse_quarters(int32_t source, int32_t output) {
    return {SamplePositions::first_quarter(source, output),
            {source, output, int64_t{source / 4} * 3}};
  }

  static constexpr Taps centre(int32_t source, int32_t output) {
    return {SamplePositions::centre(source, output), SamplePositions::centre(source, output)};
  }

  // Calls visit(n, first tap, second tap) for the outputs `start + n`, n below `count`. It divides
  // a few times a batch rather than twice an output, which on armv7 is a call into libgcc each
  // time.
  template <class Visit>
  void for_each(int32_t start, int32_t count, Visit visit) const {
    constexpr int32_t kBatch = 64;
    for_each_run(count, kBatch, [&](int32_t at, int32_t run) {
      std::array<int32_t, kBatch> firsts, seconds;
      first.for_each(start + at, run, [&](int32_t n, int32_t tap) { firsts[n] = tap; });
      second.for_each(start + at, run, [&](int32_t n, int32_t tap) { seconds[n] = tap; });
      for (int32_t n = 0; n < run; ++n) visit(at + n, firsts[n], seconds[n]);
    });
  }
};

// The taps of some consecutive output columns, worked out once for all rows. Wider pictures are
// resized strip by strip, so that the tables fit the stack and no resizer can run out of memory.
struct ColumnStrip {
  static constexpr int32_t kMaxWidth = 2048;

  ColumnStrip(const Taps& taps, int32_t left, int32_t columns) : x(left), width(columns) {
    taps.first.for_each(x, width, [&](int32_t n, int32_t column) { first[n] = column; });
    taps.second.for_each(x, width, [&](int32_t n, int32_t column) { second[n] = column; });
    for (int32_t n = width - 1; n >= 0; --n) {
      const int following = n + 1 < width && first[n + 1] - first[n] == 2 ? pairs[n + 1] : 0;
      pairs[n] = static_cast<int16_t>(second[n] - first[n] == 1 ? following + 1 : 0);
    }
  }

  int32_t x;
  int32_t width;
  std::array<int32_t, kMaxWidth> first;
  std::array<int32_t, kMaxWidth> second;
  // How many columns from each one on tap neighbouring pairs without gaps, which vector loads can
  // take: all of them when the width is halved, and long runs when it nearly is.
  std::array<int16_t, kMaxWidth> pairs;
};

}  // namespace xjpeg
