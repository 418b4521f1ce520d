// The RGB scalers: each fills a row of working words from the source and hands it to a row writer.

#include "imageutil/rgb_scalers.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "imageutil/rgb_formats.h"
#include "imageutil/rgb_writers.h"
#include "imageutil/taps.h"
#include "kernels/cpu.h"
#include "pixel/placement.h"
#include "pixel/runs.h"

namespace xjpeg {
namespace {

// After a quarter turn every pixel of a row lands in another cache line. Strips this narrow keep
// those lines in the first-level cache until the next rows have filled them.
constexpr int32_t kTurnedStripWidth = 256;

template <class Byte>
struct RgbImage {
  Byte* pixels;
  Size size;
  int32_t stride;  // pixels
  PixelFormat format;

  bool empty() const { return !pixels || size.empty(); }
  Byte* row(int32_t y) const { return pixels + int64_t{y} * stride * rgb_pixel_bytes(format); }
};
using Source = RgbImage<const uint8_t>;
using Destination = RgbImage<uint8_t>;

// A rule says how the words of a row are filled from two source rows, and who writes them out.

struct MeanOfFour {
  static constexpr AnyRowWriterFn* kWriter = __ZemWriteOutput;

  template <class Pixel>
  static XJPEG_INLINE SampleAccumulator sum(const uint8_t* upper, const uint8_t* lower, size_t left,
                                            size_t right) {
    return load_lanes<Pixel, kOneSample>(upper + left * Pixel::kBytes) +
           load_lanes<Pixel, kOneSample>(upper + right * Pixel::kBytes) +
           load_lanes<Pixel, kOneSample>(lower + left * Pixel::kBytes) +
           load_lanes<Pixel, kOneSample>(lower + right * Pixel::kBytes);
  }

  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* upper, const uint8_t* lower,
                                const ColumnStrip& strip, uint32_t* __restrict out) {
    const size_t width = strip.width;
    if (strip.halves) {
      upper += size_t{Pixel::kBytes} * strip.first[0];
      lower += size_t{Pixel::kBytes} * strip.first[0];
      for (size_t n = 0; n < width; ++n) out[n] = sum<Pixel>(upper, lower, 2 * n, 2 * n + 1);
    } else {
      for (size_t n = 0; n < width; ++n) {
        out[n] = sum<Pixel>(upper, lower, strip.first[n], strip.second[n]);
      }
    }
  }
};

struct CentreSample {
  static constexpr AnyRowWriterFn* kWriter = __ZemWriteOutput1S;

  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* row, const uint8_t*, const ColumnStrip& strip,
                                uint32_t* __restrict out) {
    for (size_t n = 0, width = strip.width; n < width; ++n) {
      out[n] = load_lanes<Pixel, kOneSample>(row + size_t{Pixel::kBytes} * strip.first[n]);
    }
  }
};

struct SamePixel {
  static constexpr AnyRowWriterFn* kWriter = write_row_with_alpha;

  template <class Pixel>
  static XJPEG_INLINE void fill(const uint8_t* row, const uint8_t*, const ColumnStrip& strip,
                                uint32_t* __restrict out) {
    row += size_t{Pixel::kBytes} * strip.x;
    for (size_t n = 0, width = strip.width; n < width; ++n) {
      out[n] = load_lanes<Pixel, kWithAlpha>(row + n * Pixel::kBytes);
    }
  }
};

using FillFn = void(const uint8_t* upper, const uint8_t* lower, const ColumnStrip&, uint32_t* out);
using TapsFn = Taps(int32_t source, int32_t output);

// Scales `src` to `size`, and writes that to the top left of `dst` as it is before the turn.
void fill_and_write(const Source& src, const Destination& dst, Size size, int32_t degrees,
                    TapsFn* taps, FillFn* fill, AnyRowWriterFn* write) {
  const std::optional<Rotation> rotation = rotation_of_degrees(degrees);
  if (src.empty() || dst.empty() || !rotation) return;
  const Placement at = place(*rotation, dst.size, dst.stride, rgb_pixel_bytes(dst.format));
  const Taps columns = taps(src.size.width, size.width);
  const Taps rows = taps(src.size.height, size.height);
  const int32_t strip_width =
      is_quarter_turn(*rotation) ? kTurnedStripWidth : ColumnStrip::kMaxWidth;

  for_each_run(size.width, strip_width, [&](int32_t x, int32_t width) {
    const ColumnStrip strip(columns, x, width);
    std::array<uint32_t, ColumnStrip::kMaxWidth> words;
    std::array<int32_t, 2> filled_from{-1, -1};  // enlarging repeats rows
    for (int32_t y = 0; y < size.height; ++y) {
      const std::array<int32_t, 2> from{rows.first[y], rows.second[y]};
      if (from != filled_from) fill(src.row(from[0]), src.row(from[1]), strip, words.data());
      filled_from = from;
      write(words.data(), width, dst.pixels + at.offset(x, y), dst.stride, degrees, dst.format);
    }
  });
}

template <class Rule>
void scale(const Source& src, const Destination& dst, Size size, int32_t degrees, TapsFn* taps) {
  with_rgb_pixel(src.format, [&]<class Pixel>(Pixel) {
    FillFn* const fill = Compiled<Rule::template fill<Pixel>>::best();
    fill_and_write(src, dst, size, degrees, taps, fill, Rule::kWriter);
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
  if (src.empty() || dst.empty() || !dst.size.holds(src.size)) return;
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
