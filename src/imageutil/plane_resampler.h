// The resampler behind all plane, band and frame resizers: each result is the sum of four source
// samples that were divided by 4 first.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "imageutil/gather_groups.h"
#include "imageutil/taps.h"
#include "kernels/cpu.h"
#include "kernels/resize/hand_written.h"
#include "kernels/resize/quarter_halves.h"
#include "pixel/format.h"
#include "pixel/geometry.h"
#include "pixel/runs.h"
#include "platform/arithmetic.h"
#include "platform/unaligned.h"

namespace xjpeg {

// A sample whose channels share one word. Four quarters cannot carry from one channel into the
// next, so the word is summed whole.
template <class Word, Word kQuarterBits>
struct PackedSample {
  static constexpr size_t kBytes = sizeof(Word);
  // Whether each byte is a channel of its own, which sum_quarters can then take.
  static constexpr bool kBytewise = kQuarterBits == static_cast<Word>(~Word{0}) / 0xFF * 0x3F;

  static XJPEG_INLINE Word quarter(const uint8_t* row, size_t column) {
    return load_unaligned<Word>(row + column * kBytes) >> 2 & kQuarterBits;
  }

  static XJPEG_INLINE void combine(const uint8_t* upper, const uint8_t* lower, size_t left,
                                   size_t right, uint8_t* out) {
    store_unaligned<Word>(out, quarter(upper, left) + quarter(upper, right) + quarter(lower, left) +
                                   quarter(lower, right));
  }
};

using OneByte = PackedSample<uint8_t, 0x3F>;
using TwoBytes = PackedSample<uint16_t, 0x3F3F>;
using FourBytes = PackedSample<uint32_t, 0x3F3F3F3F>;
using SixteenBits = PackedSample<uint16_t, 0x3FFF>;

// A source plane as it looks at another size.
template <class Sample>
struct ScaledPlane {
  const uint8_t* source;
  size_t stride;  // bytes
  Taps columns;
  Taps rows;

  // For a source without row padding.
  static ScaledPlane packed(const void* source, Size from, Size to) {
    return {static_cast<const uint8_t*>(source), from.width * Sample::kBytes,
            Taps::quarters(from.width, to.width), Taps::quarters(from.height, to.height)};
  }

  // Computes the samples of `strip` in an output row from its two source rows.
  void resample_row(const ColumnStrip& strip, const uint8_t* upper, const uint8_t* lower,
                    uint8_t* out) const {
    constexpr int32_t kShortestRun = 64;
    for (int32_t n = 0; n < strip.width;) {
      if (const int32_t pairs = strip.pairs[n]; pairs >= kShortestRun) {
        halve_run(upper, lower, strip.first[n], pairs, out + n * Sample::kBytes);
        n += pairs;
      } else {
        const int32_t end = std::min(n + kShortestRun, strip.width);
        gather(upper, lower, &strip.first[n], &strip.second[n], end - n, out + n * Sample::kBytes);
        n = end;
      }
    }
  }

  // The same by the groups of a strip, which must have some.
  void resample_row(std::span<const GatherGroup> groups, const uint8_t* upper, const uint8_t* lower,
                    uint8_t* out) const {
    sum_quarters(upper, lower, groups.data(), groups.size(), out);
  }

  // Stores the part `window` of the scaled plane; row_at(n) is where its row n goes.
  template <class RowAt>
  void store(Rect window, RowAt row_at) const {
    if (const PairRuns pairs = pair_runs(window); pairs.count > 0) {
      // Without tables a row can be taken whole, which memory streams fastest.
      for_each_row_pair(window, [&](int32_t n, const uint8_t* upper, const uint8_t* lower) {
        for (const PairRun& run : std::span(pairs.runs.data(), pairs.count)) {
          halve_run(upper, lower, run.source_column, run.count,
                    row_at(n) + run.column * Sample::kBytes);
        }
      });
      return;
    }
    for_each_strip_row(window, row_at,
                       [&](const auto& taps, int32_t, const uint8_t* upper, const uint8_t* lower,
                           uint8_t* out) { resample_row(taps, upper, lower, out); });
  }

  // The same, but adds to what the rows hold, byte by byte and modulo 256.
  template <class RowAt>
  void add(Rect window, RowAt row_at) const {
    for_each_strip_row(window, row_at,
                       [&](const auto& taps, int32_t width, const uint8_t* upper,
                           const uint8_t* lower, uint8_t* out) {
                         std::array<uint8_t, ColumnStrip::kMaxWidth * Sample::kBytes> row;
                         resample_row(taps, upper, lower, row.data());
                         for (size_t i = 0, bytes = width * Sample::kBytes; i < bytes; ++i)
                           out[i] += row[i];
                       });
  }

 private:
  // Result columns that take source columns two at a time.
  struct PairRun {
    size_t column;         // the first, counted from the window's left edge
    size_t source_column;  // the first it takes
    size_t count;
  };

  // Halvings need one run, near halvings one more for each column the taps slip by. A frame
  // halved to sides rounded up to multiples of 4 slips by at most 7 columns; other resizes, and
  // any with more runs, use the strips' tables.
  struct PairRuns {
    static constexpr int kMaxRuns = 8;
    std::array<PairRun, kMaxRuns> runs;
    int count = 0;
  };

  // The c for which column n takes source columns 2n + c and 2n + c + 1, if it takes neighbours.
  std::optional<int64_t> pair_shift(int32_t n) const {
    if (columns.second[n] != columns.first[n] + 1) return std::nullopt;
    return columns.first[n] - int64_t{2} * n;
  }

  // Cuts the columns of `window` into runs of one shift each, or gives no runs when some column
  // takes no neighbours or there would be too many. Column n taps (n * source + offset) / output,
  // rounded down: 2n plus a part that only grows, or only shrinks, with n. So the columns of one
  // shift are consecutive and bisection finds the last of them.
  PairRuns pair_runs(Rect window) const {
    PairRuns found;
    for (int32_t start = window.x, end = window.right(); start < end;) {
      const std::optional<int64_t> shift = pair_shift(start);
      if (!shift || found.count == PairRuns::kMaxRuns) return {};
      int32_t last = start, beyond = end;
      while (beyond - last > 1) {
        const int32_t middle = last + (beyond - last) / 2;
        (pair_shift(middle) == shift ? last : beyond) = middle;
      }
      found.runs[found.count++] = {static_cast<size_t>(start - window.x),
                                   static_cast<size_t>(columns.first[start]),
                                   static_cast<size_t>(last + 1 - start)};
      start = last + 1;
    }
    return found;
  }

  // Computes `count` samples from source columns `column` on, taken two at a time.
  static void halve_run(const uint8_t* upper, const uint8_t* lower, size_t column, size_t count,
                        uint8_t* out) {
    const size_t start = column * Sample::kBytes;
    if constexpr (Sample::kBytewise) {
      if (quarter_halving_hand_written()) {
        return halve_quarters(upper + start, lower + start, out, count, Sample::kBytes);
      }
    }
    vectorized<halve>(upper + start, lower + start, count, out);
  }

  static XJPEG_INLINE void halve(const uint8_t* upper, const uint8_t* lower, size_t count,
                                 uint8_t* __restrict out) {
    for (size_t n = 0; n < count; ++n) {
      Sample::combine(upper, lower, 2 * n, 2 * n + 1, out + n * Sample::kBytes);
    }
  }

  // Out of line, so that the loops around it leave this one all the registers it needs.
  [[gnu::noinline]] static void gather(const uint8_t* upper, const uint8_t* lower,
                                       const int32_t* first, const int32_t* second, size_t count,
                                       uint8_t* __restrict out) {
    for (size_t n = 0; n < count; ++n) {
      Sample::combine(upper, lower, first[n], second[n], out + n * Sample::kBytes);
    }
  }

  // Calls visit(n, upper, lower) for row n of `window`, with its two source rows.
  template <class Visit>
  void for_each_row_pair(Rect window, Visit visit) const {
    rows.for_each(window.y, window.height, [&](int32_t n, int32_t upper, int32_t lower) {
      visit(n, source + upper * stride, source + lower * stride);
    });
  }

  // Calls visit(taps, width, upper, lower, out) for each row of each strip of `window`, where the
  // taps are the strip's ColumnStrip or its gather groups, which resample_row takes.
  template <class RowAt, class Visit>
  void for_each_strip_row(Rect window, RowAt row_at, Visit visit) const {
    for_each_run(window.width, ColumnStrip::kMaxWidth, [&](int32_t x, int32_t width) {
      const ColumnStrip strip(columns, window.x + x, width);
      const auto each_row = [&](const auto& taps) {
        for_each_row_pair(window, [&](int32_t n, const uint8_t* upper, const uint8_t* lower) {
          visit(taps, width, upper, lower, row_at(n) + x * Sample::kBytes);
        });
      };
      if constexpr (kResizeKernelsHandWritten && Sample::kBytewise) {
        // A packed source's stride is the bytes of its row, which a look-up may read.
        const GatherGroups<Sample::kBytes> found(strip, stride);
        if (!found.groups().empty()) return each_row(found.groups());
      }
      each_row(strip);
    });
  }
};

// A `row_at` for rows that lie `stride` bytes apart.
inline auto rows_from(void* first, uint64_t stride) {
  return [=](int32_t n) { return static_cast<uint8_t*>(first) + n * stride; };
}

// The size of the chroma planes of a 4:2:0 frame.
constexpr Size chroma_size(Size luma) {
  return {divide_up(luma.width, 2), divide_up(luma.height, 2)};
}

// Frames are resampled to sides that are multiples of 4 and then cropped to the size asked for.
// Empty when there is no such size.
constexpr Size working_size(Size size) {
  constexpr int32_t kLongest = round_down(std::numeric_limits<int32_t>::max(), 4);
  if (size.empty() || !Size{kLongest, kLongest}.holds(size)) return {};
  return {round_up(size.width, 4), round_up(size.height, 4)};
}

}  // namespace xjpeg
