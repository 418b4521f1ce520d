// Shares no arithmetic with the stage, and is written to be obvious rather than fast.
#include "output/stage_model.h"

#include <algorithm>
#include <array>

#include "pixel/format.h"

namespace xjpeg::testing {
namespace {

using Triple = std::array<int, 3>;

int limit(int value) { return std::clamp(value, 0, 255); }

// The JFIF factors for red and blue in 14 fraction bits, for green in 15, each rounded by half of
// its last place. A cr of 10 gives (229710 + 8192) >> 14 = 14 for red and -7 for green.
Triple jfif_offsets(int cb, int cr) {
  return {(22971 * cr + 8192) >> 14, (-11277 * cb - 23401 * cr + 16384) >> 15,
          (29033 * cb + 8192) >> 14};
}

// Works out one pixel at a time, from the output back to the source: a pixel is mapped to one or
// four source places, each place to a sample per component, and the result to the colour asked
// for. Coordinates count from the corner of `wanted`, before any turn. It keeps references into
// the JpegInfo, which must outlive it.
class Model {
 public:
  explicit Model(const JpegInfo& ji)
      : ji_(ji), geometry_(ji.geometry), ycc_(ji.frame.color_space == JpegColorSpace::kYcbcr) {}

  Triple rgb(int x, int y) const {
    const Triple p = resampled(x, y);
    // Everything but YCbCr has become RGB in channels(), before resampling, so there is nothing
    // left to convert.
    if (!ycc_) return p;
    const Triple add = jfif_offsets(p[1] - 128, p[2] - 128);
    return {limit(p[0] + add[0]), limit(p[0] + add[1]), limit(p[0] + add[2])};
  }

  Triple yuv(int x, int y) const {
    const auto [r, g, b] = resampled(x, y);
    if (ycc_) return {r, g, b};
    // The luma weights add up to 4096, so white stays 255. The weights of each chroma row add up
    // to 0, so a grey pixel gives exactly 128.
    return {(1225 * r + 2404 * g + 467 * b) >> 12, ((-691 * r - 1357 * g + 2048 * b) >> 12) + 128,
            ((2048 * r - 1715 * g - 333 * b) >> 12) + 128};
  }

  // For the pixels that share their chroma with (x, y), which is the first of them.
  Triple chroma(int x, int y) const {
    const PixelFormat format = ji_.output.out_format;
    // With nearest sampling a pair of pixels takes its chroma from the middle of the pair, not
    // from its first pixel. Going from 8 columns to 4, pair 0 reads column (0 + 4) / 2 = 2, while
    // the luma of pixel 0 reads column 1.
    if (nearest() && chroma_shift(format).x) {
      const int pairs = (geometry_.output.width + 1) / 2;
      const int column = tap((geometry_.wanted.x + x) / 2, geometry_.source.width, pairs, 2);
      return channels(geometry_.source.x + column, source_row(y, 2));
    }
    Triple first = yuv(x, y);
    if (format == XJPEG_I420 && averages_chroma()) {
      // The last pixel of an odd width has no right neighbour and is averaged with itself.
      const Triple second = yuv(std::min(x + 1, geometry_.wanted.width - 1), y);
      for (int c : {1, 2}) first[c] = (first[c] + second[c]) / 2;
    }
    return first;
  }

 private:
  // Decides between one tap and four. The sizes compared are those of the whole picture, not of a
  // crop, so a cropped pass samples in the same way as a full one.
  bool nearest() const {
    if (!ycc_ || geometry_.one_to_one()) return false;
    const Size from = geometry_.scaled, to = geometry_.target;
    const int mode = ji_.options.decode_mode;
    if (to.width > from.width || to.height > from.height) return mode >= 2;
    // In mode 1 the limit is 7/12 of each side: 1200 to 700 still takes the nearest sample, 1200
    // to 699 averages. A target with both sides below 100 takes the nearest in any mode.
    return mode >= 2 || std::max(to.width, to.height) < 100 ||
           (mode == 1 && 12 * to.width >= 7 * from.width && 12 * to.height >= 7 * from.height);
  }

  // The horizontal mean is made only when every component has full resolution and the picture is
  // neither scaled nor cropped; all other cases keep the first pixel's chroma.
  bool averages_chroma() const {
    const auto full = [&](const ComponentInfo& c) {
      return c.h_samp == ji_.frame.max_h_samp && c.v_samp == ji_.frame.max_v_samp;
    };
    const auto components = ji_.frame.components();
    return ycc_ && std::all_of(components.begin(), components.end(), full) &&
           geometry_.one_to_one() && geometry_.request == geometry_.target &&
           geometry_.request.height > 1 && ji_.options.decode_mode == 0 && !geometry_.onepass &&
           geometry_.scale.scale_code <= kEighthScale;
  }

  // Maps a place of the scaled picture to the component's own grid. Chroma at half width with the
  // same transform as luma gets x * 8 / (2 * 8) = x / 2; with a transform twice as wide it gets x
  // itself.
  int sample(int index, int x, int y) const {
    const ComponentInfo& component = ji_.frame.comp_info[index];
    const BlockTransform& transform = ji_.main_buffer.transform[index];
    const int block = geometry_.scale.block_samples();
    return sample_at(
        index, x * component.h_samp * transform.dct_h_scaled / (ji_.frame.max_h_samp * block),
        y * component.v_samp * transform.dct_v_scaled / (ji_.frame.max_v_samp * block));
  }

  // What is resampled: YCbCr as it is, everything else as RGB.
  Triple channels(int x, int y) const {
    const JpegColorSpace space = ji_.frame.color_space;
    const int first = sample(0, x, y);
    if (space == JpegColorSpace::kGray) return {first, first, first};
    Triple p{first, sample(1, x, y), sample(2, x, y)};
    if (ji_.frame.num_components == 3) return p;
    const int k = sample(3, x, y);
    // Raw chroma goes in here, not chroma minus 128, so `base` makes up for the centring. With
    // both chroma samples at 128 the offsets are 179, -135 and 227, and a first sample of 100
    // leaves 154, 155 and 154.
    const Triple add = jfif_offsets(p[1], p[2]), base{433, 120, 481};
    for (int c = 0; c < 3; ++c) {
      // The two spaces scale by k differently: CMYK divides by 255 and keeps 255 at full k, while
      // YCCK shifts by 8 and turns 255 into 254.
      p[c] = space == JpegColorSpace::kCmyk ? p[c] * k / 255
                                            : limit(base[c] - first - add[c]) * k >> 8;
    }
    return p;
  }

  // The source place that lies `quarters` fourths of the way into an output pixel. From 10 to 4,
  // pixel 1 has taps at (10 + 2) / 4 = 3 and (10 + 7) / 4 = 4. The products need 64 bits at large
  // sizes. As quarters stays below 4, the result never reaches `from`.
  static int tap(int64_t index, int64_t from, int64_t to, int quarters) {
    return static_cast<int>((index * from + quarters * from / 4) / to);
  }
  // The scale is that of the whole output, with the offset of `wanted` added to the pixel, so a
  // partial pass reads the same places as a full one.
  int source_column(int x, int quarters) const {
    return geometry_.source.x +
           tap(geometry_.wanted.x + x, geometry_.source.width, geometry_.output.width, quarters);
  }
  int source_row(int y, int quarters) const {
    return geometry_.source.y +
           tap(geometry_.wanted.y + y, geometry_.source.height, geometry_.output.height, quarters);
  }

  Triple resampled(int x, int y) const {
    // With equal sizes the middle tap is the pixel itself, so this line also serves the unscaled
    // case.
    if (nearest() || geometry_.one_to_one()) return channels(source_column(x, 2), source_row(y, 2));
    Triple sum{};
    for (int down : {1, 3}) {
      for (int across : {1, 3}) {
        const Triple p = channels(source_column(x, across), source_row(y, down));
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
      }
    }
    return {sum[0] / 4, sum[1] / 4, sum[2] / 4};
  }

  const JpegInfo& ji_;
  const OutputGeometry& geometry_;
  bool ycc_;
};

void put(uint8_t* to, std::initializer_list<int> bytes) {
  std::copy(bytes.begin(), bytes.end(), to);
}

void put_rgb(uint8_t* to, PixelFormat format, Triple pixel) {
  const auto [r, g, b] = pixel;
  if (format == XJPEG_RGBA8888) return put(to, {r, g, b, 255});
  if (format == XJPEG_BGRA8888) return put(to, {b, g, r, 255});
  if (format == XJPEG_ARGB8888) return put(to, {255, r, g, b});
  // Falls through to here for both 565 formats. The low byte goes first: red 255, green 128, blue
  // 8 give the word 0xFC01, stored as 01 FC.
  const int word = r >> 3 << 11 | g >> 2 << 5 | b >> 3;
  put(to, {word & 255, word >> 8});
}

// Takes the size before the turn. In a picture of 3x2, a quarter turn moves (0, 0) to (1, 0), the
// right end of the first row, so the turn is clockwise.
std::array<int, 2> turned(Rotation rotation, Size size, int x, int y) {
  if (rotation == XJPEG_ROTATE_90) return {size.height - 1 - y, x};
  if (rotation == XJPEG_ROTATE_180) return {size.width - 1 - x, size.height - 1 - y};
  if (rotation == XJPEG_ROTATE_270) return {y, size.width - 1 - x};
  return {x, y};
}

}  // namespace

uint8_t sample_at(int component, int x, int y) {
  // Unsigned products wrap by definition, so the noise is the same everywhere. Adding 1 keeps row,
  // column and component 0 from dropping out of the hash.
  uint32_t hash = (x + 1) * 0x9E3779B1u ^ (y + 1) * 0x85EBCA77u ^ (component + 1) * 0xC2B2AE3Du;
  hash ^= hash >> 15;
  return hash * 0x27D4EB2Fu >> 24;
}

Bytes expected_buffer(const JpegInfo& ji, const Placement& placement, uint8_t fill) {
  const Model model(ji);
  const PixelFormat format = ji.output.out_format;
  const PlaneLayout layout = plane_layout(format, placement.buffer_size);
  const ChromaShift shift = chroma_shift(format);
  const Rect& area = placement.picture;
  // The rectangle in the buffer is given after the turn, while the loop below walks the rows as
  // they are decoded, so its sides are swapped back.
  const Size size = ji.geometry.quarter_turn() ? area.size().transposed() : area.size();
  Bytes buffer(layout.bytes(), fill);
  const auto row = [&](int plane, int index) {
    return &buffer[layout.planes[plane].offset + index * layout.planes[plane].stride];
  };

  // A pass may have more rows than the picture has left; the surplus is not expected anywhere in
  // the buffer.
  const int rows = std::min(ji.geometry.wanted.height, size.height - placement.next_row);
  for (int i = 0; i < rows * size.width; ++i) {
    // `y` counts rows of the pass and feeds the model, `line` counts rows of the picture and picks
    // the place in the buffer.
    const int x = i % size.width, y = i / size.width, line = placement.next_row + y;
    if (is_rgb(format)) {
      const auto [left, top] = turned(ji.geometry.rotation, size, x, line);
      put_rgb(row(0, area.y + top) + (area.x + left) * rgb_pixel_bytes(format), format,
              model.rgb(x, y));
      continue;
    }
    const int luma = model.yuv(x, y)[0];
    const auto [unused, u, v] = model.chroma(x & ~shift.x, y);
    if (format == XJPEG_YUYV) {
      // An odd left edge is rounded up to the next pair here, unlike in the planar formats below,
      // which round it down.
      uint8_t* pair = row(0, area.y + line) + 4 * ((area.x + 1) / 2 + x / 2);
      // The even pixel writes its luma into both places, and an odd one then replaces the second.
      // A last pixel without a partner thus stands in its pair twice.
      if (x % 2 == 0) put(pair, {luma, u, luma, v});
      pair[2] = luma;
      continue;
    }
    row(0, area.y + line)[area.x + x] = luma;
    if (format == XJPEG_GRAY8 || (line & shift.y)) continue;
    const int left = (area.x >> shift.x) + (x >> shift.x),
              top = (area.y >> shift.y) + (line >> shift.y);
    if (format == XJPEG_NV21) put(row(1, top) + 2 * left, {v, u});
    if (format == XJPEG_NV12) put(row(1, top) + 2 * left, {u, v});
    if (is_planar(format)) row(1, top)[left] = u, row(2, top)[left] = v;
  }
  return buffer;
}

}  // namespace xjpeg::testing
