// The RGB scalers: each fills a row of working words from the source and hands it to a row writer.

#include "imageutil/rgb_scalers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "imageutil/gather_groups.h"
#include "imageutil/rgb_formats.h"
#include "imageutil/rgb_writers.h"
#include "imageutil/taps.h"
#include "kernels/cpu.h"
#include "kernels/resize/gathered_means.h"
#include "kernels/resize/pixel_means.h"
#include "pixel/runs.h"
#include "pixel/turn_steps.h"

namespace xjpeg {
namespace {

// After a quarter turn every pixel of a row lands in another cache line. Strips this narrow keep
// those lines in the first-level cache until the next rows have filled them.
constexpr int32_t kTurnedStripWidth = 256;

// Rows are worked through in chunks, each of which asks for its part of the next source rows. The
// arithmetic then hides the wait for memory, which would otherwise take as long again.
constexpr int32_t kChunkWidth = 128;

// The pixels that the gathering kernel takes.
constexpr size_t kGatheredPixelBytes = 4;

template <class Byte>
struct RgbImage {
  Byte* pixels;
  Size size;
  int32_t stride;  // pixels
  PixelFormat format;

  // Refused, so that nothing is read or written: no buffer, no pixels, or rows that would run
  // backwards from the first byte, outside the buffer.
  bool refused() const { return !pixels || size.empty() || stride < 0; }
  Byte* row(int32_t y) const { return pixels + int64_t{y} * stride * rgb_pixel_bytes(format); }
};
using Source = RgbImage<const uint8_t>;
using Destination = RgbImage<uint8_t>;

// Up to kChunkWidth consecutive columns of a strip.
struct Chunk {
  size_t left;           // the first source column read
  size_t right;          // and the last
  const int32_t* first;  // the taps of each column; none when the chunk halves
  const int32_t* second;
  size_t width;
  bool halves;  // takes source columns left + 2n and left + 2n + 1
};

// A rule says how the words of a chunk are filled from two source rows, and who writes them out.

struct MeanOfFour {
  static constexpr AnyRowWriterFn* kWriter = __ZemWriteOutput;

  // Scattered taps are first copied side by side, so that one vector loop does all the summing.
  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* upper, const uint8_t* lower, const Chunk& chunk,
                                uint32_t* __restrict out) {
    const size_t width = chunk.width;
    constexpr size_t kBytes = Pixel::kBytes;
    alignas(kCacheLineBytes) uint8_t pairs[2][kBytes * 2 * kChunkWidth];
    if (chunk.halves) {
      upper += kBytes * chunk.left;
      lower += kBytes * chunk.left;
    } else {
      for (size_t n = 0; n < width; ++n) {
        const size_t left = kBytes * chunk.first[n], right = kBytes * chunk.second[n];
        std::memcpy(&pairs[0][2 * n * kBytes], upper + left, kBytes);
        std::memcpy(&pairs[0][(2 * n + 1) * kBytes], upper + right, kBytes);
        std::memcpy(&pairs[1][2 * n * kBytes], lower + left, kBytes);
        std::memcpy(&pairs[1][(2 * n + 1) * kBytes], lower + right, kBytes);
      }
      upper = pairs[0];
      lower = pairs[1];
    }
    for (size_t n = 0; n < width; ++n) {
      const size_t left = 2 * n * kBytes, right = left + kBytes;
      out[n] = sum_of_four<Pixel>(upper + left, upper + right, lower + left, lower + right);
    }
  }

  // For columns that halve, the means go straight out as pixels of the source's format.
  template <class Pixel>
  static XJPEG_INLINE void halve(const uint8_t* upper, const uint8_t* lower, size_t width,
                                 uint8_t* __restrict out) {
    constexpr size_t kBytes = Pixel::kBytes;
    for (size_t n = 0; n < width; ++n) {
      const size_t left = 2 * n * kBytes, right = left + kBytes;
      store_word<Pixel, kMeanOfFour>(
          out + n * kBytes,
          sum_of_four<Pixel>(upper + left, upper + right, lower + left, lower + right));
    }
  }
};

struct CentreSample {
  static constexpr AnyRowWriterFn* kWriter = __ZemWriteOutput1S;

  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* row, const uint8_t*, const Chunk& chunk,
                                uint32_t* __restrict out) {
    const size_t width = chunk.width;
    constexpr size_t kBytes = Pixel::kBytes;
    uint8_t taken[kChunkWidth * kBytes];
    for (size_t n = 0; n < width; ++n) {
      std::memcpy(&taken[n * kBytes], row + kBytes * chunk.first[n], kBytes);
    }
    for (size_t n = 0; n < width; ++n) {
      out[n] = load_word<Pixel, kOneSample>(&taken[n * kBytes]);
    }
  }
};

struct SamePixel {
  static constexpr AnyRowWriterFn* kWriter = write_row_with_alpha;

  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* row, const uint8_t*, const Chunk& chunk,
                                uint32_t* __restrict out) {
    const size_t width = chunk.width;
    row += size_t{Pixel::kBytes} * chunk.left;
    for (size_t n = 0; n < width; ++n) {
      out[n] = load_word<Pixel, kWithAlpha>(row + n * Pixel::kBytes);
    }
  }
};

using FillFn = void(const uint8_t* upper, const uint8_t* lower, const Chunk& chunk, uint32_t* out);
// Halves `width` output columns from the first source column of `upper` and `lower`.
using HalveFn = void(const uint8_t* upper, const uint8_t* lower, size_t width, uint8_t* out);
struct Halver {
  HalveFn* halve = nullptr;
  bool whole_rows = false;  // takes a row a call; otherwise chunks, with the rows ahead asked for
};
// Writes the pixels of some columns from the two source rows by their groups.
using GatherFn = void(const uint8_t* upper, const uint8_t* lower,
                      std::span<const GatherGroup> groups, uint8_t* out);
using TapsFn = Taps(int32_t source, int32_t output);

// Fetches the bytes of `row` that `chunk` reads, unless its taps skip most cache lines.
XJPEG_INLINE void prefetch(const uint8_t* row, const Chunk& chunk, size_t pixel_bytes) {
  const size_t begin = chunk.left * pixel_bytes;
  const size_t end = (chunk.right + 1) * pixel_bytes;
  if (end - begin > chunk.width * kCacheLineBytes) return;
  for (size_t at = begin; at < end; at += kCacheLineBytes) __builtin_prefetch(row + at);
}

// One call's work. `src` is scaled to `size`, which is the top left of `dst` before the turn.
struct Scaling {
  Source src;
  Destination dst;
  Size size;
  int32_t degrees;
  TapsFn* taps;
  FillFn* fill;
  AnyRowWriterFn* write;
  Halver halving;    // for columns that halve, when nothing turns and the formats match
  GatherFn* gather;  // for the other columns, under the same conditions; or none

  void run() const {
    const std::optional<Rotation> rotation = rotation_of_degrees(degrees);
    if (src.refused() || dst.refused() || !rotation) return;
    const TurnSteps at = turn_steps(*rotation, dst.size, dst.stride, rgb_pixel_bytes(dst.format));
    const bool turned = is_quarter_turn(*rotation);
    const Taps columns = taps(src.size.width, size.width);
    if (halves_rows_once(columns)) {
      if (halving.halve && halving.whole_rows) return halve_rows();
      // Without tables a strip can take whole rows, which memory streams fastest.
      return for_each_run(
          size.width, turned ? kTurnedStripWidth : size.width, [&](int32_t x, int32_t width) {
            run_strip(x, width, at,
                      [x](int32_t n, int32_t count) { return halved_chunk(x + n, count); });
          });
    }
    for_each_run(size.width, turned ? kTurnedStripWidth : ColumnStrip::kMaxWidth,
                 [&](int32_t x, int32_t width) {
                   const ColumnStrip strip(columns, x, width);
                   if (gather_strip(strip)) return;
                   run_strip(x, width, at, [&strip](int32_t n, int32_t count) {
                     return Chunk{static_cast<size_t>(strip.first[n]),
                                  static_cast<size_t>(strip.second[n + count - 1]),
                                  &strip.first[n],
                                  &strip.second[n],
                                  static_cast<size_t>(count),
                                  strip.pairs[n] >= count};
                   });
                 });
  }

  // Whether output column n takes source columns 2n and 2n + 1, and no source row serves two output
  // rows. A tap lies at (n * source + offset) / output, rounded down, which for a source twice as
  // wide is 2n + offset / output: the taps of column 0 decide.
  bool halves_rows_once(const Taps& columns) const {
    return src.size.width == int64_t{2} * size.width && columns.first[0] == 0 &&
           columns.second[0] == 1 && src.size.height > size.height;
  }

  // Calls visit(upper, lower, out) for each output row, with its two source rows and its start.
  template <class Visit>
  void for_each_row(Visit visit) const {
    taps(src.size.height, size.height)
        .for_each(0, size.height, [&](int32_t y, int32_t upper, int32_t lower) {
          visit(src.row(upper), src.row(lower), dst.row(y));
        });
  }

  // The kernel takes whole rows, one call each. Asking for the next rows ahead, chunk by chunk, was
  // a third of the instructions on ARM, whose cores follow rows read from end to end by themselves;
  // on x86 the kernel asks for what it reads next itself.
  void halve_rows() const {
    for_each_row([&](const uint8_t* upper, const uint8_t* lower, uint8_t* out) {
      halving.halve(upper, lower, static_cast<size_t>(size.width), out);
    });
  }

  // Writes the strip by `gather`, if there is one and the strip's taps allow it.
  bool gather_strip(const ColumnStrip& strip) const {
    if constexpr (kResizeKernelsHandWritten) {
      if (!gather) return false;
      const size_t pixel_bytes = rgb_pixel_bytes(src.format);
      const GatherGroups<kGatheredPixelBytes> found(strip, pixel_bytes * src.size.width);
      if (found.groups().empty()) return false;
      for_each_row([&](const uint8_t* upper, const uint8_t* lower, uint8_t* out) {
        gather(upper, lower, found.groups(), out + pixel_bytes * strip.x);
      });
      return true;
    }
    return false;
  }

  static Chunk halved_chunk(int32_t x, int32_t width) {
    const size_t left = 2 * static_cast<size_t>(x), columns = static_cast<size_t>(width);
    return {left, left + 2 * columns - 1, nullptr, nullptr, columns, true};
  }

  // `chunk_at(n, width)` gives the chunk of the strip's columns n to n + width - 1. A strip wider
  // than the words takes turns with them, which only one whose rows never repeat may do.
  template <class ChunkAt>
  void run_strip(int32_t x, int32_t width, const TurnSteps& at, ChunkAt chunk_at) const {
    using RowPair = std::array<const uint8_t*, 2>;
    const Taps rows = taps(src.size.height, size.height);
    const auto rows_of = [&](int32_t y) {
      return RowPair{src.row(rows.first[y]), src.row(rows.second[y])};
    };
    const size_t pixel_bytes = rgb_pixel_bytes(src.format);
    alignas(kCacheLineBytes) std::array<uint32_t, ColumnStrip::kMaxWidth> words;
    RowPair previous{}, current = rows_of(0);  // enlarging repeats them, and the words with them
    for (int32_t y = 0; y < size.height; ++y) {
      const RowPair next = rows_of(std::min(y + 1, size.height - 1));
      for_each_run(width, kChunkWidth, [&](int32_t n, int32_t count) {
        const Chunk chunk = chunk_at(n, count);
        if (next[0] != current[1]) prefetch(next[0], chunk, pixel_bytes);
        if (next[1] != next[0]) prefetch(next[1], chunk, pixel_bytes);
        uint8_t* const out = dst.pixels + at.offset(x + n, y);
        if (halving.halve && chunk.halves) {
          const size_t left = pixel_bytes * chunk.left;
          return halving.halve(current[0] + left, current[1] + left, chunk.width, out);
        }
        uint32_t* const chunk_words = &words[n % ColumnStrip::kMaxWidth];
        if (current != previous) fill(current[0], current[1], chunk, chunk_words);
        write(chunk_words, count, out, dst.stride, degrees, dst.format);
      });
      previous = std::exchange(current, next);
    }
  }
};

// Halves four-byte pixels by the vector kernel, which gives the bytes of the word loop: each
// channel's mean rounded down, and an opaque alpha.
template <class Pixel>
void halve_words(const uint8_t* upper, const uint8_t* lower, size_t width, uint8_t* out) {
  static_assert(Pixel::kBytes == 4 && kLayoutOf<Pixel>.alpha != WordLayout::kNone);
  halve_pixel_words(upper, lower, out, static_cast<uint32_t>(width), Pixel::kAlpha);
}

// Gathers four-byte pixels by the vector kernel, which also gives the bytes of the word loop.
template <class Pixel>
void gather_words(const uint8_t* upper, const uint8_t* lower, std::span<const GatherGroup> groups,
                  uint8_t* out) {
  static_assert(Pixel::kBytes == kGatheredPixelBytes);
  mean_pixel_bytes(upper, lower, groups.data(), groups.size(), Pixel::kAlpha, out);
}

// The rule's way of writing halved chunks straight out, where it has one and it applies, and
// whether it takes whole rows: ARM's do, and so does x86's kernel, which asks for its rows itself.
template <class Rule, class Pixel>
Halver halver(const Source& src, const Destination& dst, int32_t degrees) {
  if constexpr (requires { Rule::template halve<Pixel>; }) {
    if (src.format == dst.format && degrees == 0) {
      if constexpr (Pixel::kBytes == 4) {
        if (pixel_halving_hand_written()) return {halve_words<Pixel>, true};
      }
      return {Compiled<Rule::template halve<Pixel>>::best(), kResizeKernelsHandWritten};
    }
  }
  return {};
}

// The rule's way of writing other columns straight out, where it has one and it applies.
template <class Rule, class Pixel>
GatherFn* gatherer(const Source& src, const Destination& dst, int32_t degrees) {
  if constexpr (std::is_same_v<Rule, MeanOfFour> && Pixel::kBytes == kGatheredPixelBytes &&
                kResizeKernelsHandWritten) {
    if (src.format == dst.format && degrees == 0) return gather_words<Pixel>;
  }
  return nullptr;
}

template <class Rule>
void scale(const Source& src, const Destination& dst, Size size, int32_t degrees, TapsFn* taps) {
  with_rgb_pixel(src.format, [&]<class Pixel>(Pixel) {
    FillFn* const fill = Compiled<Rule::template fill<Pixel>>::best();
    Scaling{src,
            dst,
            size,
            degrees,
            taps,
            fill,
            Rule::kWriter,
            halver<Rule, Pixel>(src, dst, degrees),
            gatherer<Rule, Pixel>(src, dst, degrees)}
        .run();
  });
}

void shrink_mean(const Source& src, const Destination& dst, int32_t degrees) {
  if (src.size != dst.size) scale<MeanOfFour>(src, dst, dst.size, degrees, Taps::quarters);
}

void enlarge_mean(const Source& src, const Destination& dst, int32_t degrees) {
  scale<MeanOfFour>(src, dst, dst.size, degrees, Taps::coarse_quarters);
}

void take_centres(const Source& src, const Destination& dst, int32_t degrees) {
  scale<CentreSample>(src, dst, dst.size, degrees, Taps::centre);
}

void convert(const Source& src, const Destination& dst, int32_t degrees) {
  if (src.refused() || dst.refused() || !dst.size.holds(src.size)) return;
  if (src.format != dst.format || degrees != 0) {
    return scale<SamePixel>(src, dst, src.size, degrees, Taps::centre);
  }
  with_rgb_pixel(src.format, [&]<class Pixel>(Pixel) {
    for (int32_t y = 0; y < src.size.height; ++y) {
      std::memmove(dst.row(y), src.row(y), size_t{Pixel::kBytes} * src.size.width);
    }
  });
}

}  // namespace
}  // namespace xjpeg

#define XJPEG_RGB_SCALER(name, scaler)                                                     \
  void name(const uint8_t* src, int32_t src_width, int32_t src_height, int32_t src_stride, \
            PixelFormat src_format, uint8_t* dst, int32_t dst_width, int32_t dst_height,   \
            int32_t dst_stride, PixelFormat dst_format, int32_t degrees) {                 \
    xjpeg::scaler({src, {src_width, src_height}, src_stride, src_format},                  \
                  {dst, {dst_width, dst_height}, dst_stride, dst_format}, degrees);        \
  }

XJPEG_RGB_SCALER(__ZemDownScaleRGB, shrink_mean)
XJPEG_RGB_SCALER(__ZemUpScaleRGB, enlarge_mean)
XJPEG_RGB_SCALER(__zemDownScaleRGB1S, take_centres)
XJPEG_RGB_SCALER(__zemUpScaleRGB1S, take_centres)
XJPEG_RGB_SCALER(__ZemSameScaleRGB, convert)
