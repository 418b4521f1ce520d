// The packed RGB resizers and their row writers.

#include "imageutil/model.h"
#include "imageutil/rgb_scalers.h"
#include "imageutil/rgb_writers.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// The resizers read this format and take the output format as an argument; the row writers produce
// it.
struct Family {
  RgbFormat format;
  RgbResizeFn* resize_mean;
  RgbResizeFn* resize_centre;
  RowWriterFn* write_mean;
  RowWriterFn* write_centre;
};

constexpr Family kFamilies[] = {
    {kRgb565, __ZemResizeRGB565Ex, __zemResizeRGB5651S, __ZemWriteOutputRGB565,
     __ZemWriteOutputRGB5651S},
    {kRgb888, __ZemResizeRGB888Ex, __zemResizeRGB8881S, __ZemWriteOutputRGB888,
     __ZemWriteOutputRGB8881S},
    {kArgb, __ZemResizeARGB8888Ex, __zemResizeARGB88881S, __ZemWriteOutputARGB8888,
     __ZemWriteOutputARGB88881S},
    {kRgba, __ZemResizeRGBA8888Ex, __zemResizeRGBA88881S, __ZemWriteOutputRGBA8888,
     __ZemWriteOutputRGBA88881S},
    {kBgra, __ZemResizeBGRA8888Ex, __zemResizeBGRA88881S, __ZemWriteOutputBGRA8888,
     __ZemWriteOutputBGRA88881S},
};

// The rules differ in where the two taps on each axis fall; see taps().
enum class Rule { kShrink, kEnlarge, kCentre };

// Both sides must get smaller for kShrink. A size that shrinks one way only, such as 9x40 to 22x7,
// follows kEnlarge.
Rule mean_rule(Resize r) {
  return r.from.width > r.to.width && r.from.height > r.to.height ? Rule::kShrink : Rule::kEnlarge;
}

// The second offset is 3 * source / 4 when shrinking but source / 4 * 3 when enlarging, which
// loses more to truncation: 5 against 3 for a source of 7. With kCentre both taps are the same, so
// the four samples are one pixel and their mean is that pixel.
std::array<int, 2> taps(Rule rule, int index, int source, int output) {
  if (rule == Rule::kShrink) return quarter_taps(index, source, output);
  const bool centre = rule == Rule::kCentre;
  return {tap(centre ? source / 2 : source / 4, index, source, output),
          tap(centre ? source / 2 : source / 4 * 3, index, source, output)};
}

// An image whose buffer ends with its last pixel.
struct Image {
  // A quarter turn swaps the stored sides, while `size` stays as it was before the turn. The last
  // row has no padding: 10x6 in RGB565 turned by 270 with padding 4 has 10 rows of stride 10, less
  // 4 pixels, which is 192 bytes.
  Image(const RgbFormat& pixel_format, Size picture, int padding, int degrees = 0)
      : format(pixel_format),
        size(picture),
        stored(degrees % 180 ? picture.transposed() : picture),
        stride(stored.width + padding),
        buffer((static_cast<size_t>(stride) * stored.height - padding) * format.bytes) {}

  // The padding gets noise too, so a resizer that reads past a row's end gives a wrong pixel.
  void fill_with_noise() const { std::ranges::copy(make_noise(buffer.size()), buffer.data()); }
  // This reads by unturned coordinates, so it suits only images made with 0 degrees, as the
  // sources here are.
  Color at(int x, int y) const { return format.load(&buffer[(y * stride + x) * format.bytes]); }
  // The descriptor gives the size before the turn but the stride of the turned rows.
  ImageDesc desc() const {
    return {size.width, size.height, buffer.data(), {}, format.code, {}, stride};
  }

  // The members are initialised in this order, and `stride` needs `stored` while `buffer` needs
  // both, so they can't be rearranged freely.
  RgbFormat format;
  Size size;
  Size stored;
  int stride;
  GuardedBuffer buffer;
};

Color resized_pixel(const Image& src, Size to, Rule rule, int x, int y) {
  // Equal sizes are a copy under either sampler, and the source's alpha survives. A scaled pixel
  // gets alpha 255 instead.
  if (src.size == to) return src.at(x, y);
  Color sum{};
  for (const int row : taps(rule, y, src.size.height, to.height)) {
    for (const int column : taps(rule, x, src.size.width, to.width)) {
      const Color sample = src.at(column, row);
      // The whole samples are summed and divided once, unlike in the plane resizers: 255, 255, 255
      // and 254 give 1019 / 4 = 254, where truncated quarters would give 252.
      for (int c = 0; c < 3; ++c) sum[c] += sample[c];
    }
  }
  return {sum[0] / 4, sum[1] / 4, sum[2] / 4, 255};
}

// The bytes of `dst` after `src` has been resized into its part `area`.
Bytes expected(const Image& src, const Image& dst, Rect area, Rule rule, int degrees) {
  // Starting from the fill means that padding and pixels outside the area must come through
  // unwritten.
  Bytes bytes = untouched(dst.buffer.size());
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // The turn is about the whole picture, so the area's offset is added before turning, not
      // after.
      const int index = turned_index(dst.size, degrees, dst.stride, area.x + x, area.y + y);
      dst.format.store(&bytes[index * dst.format.bytes],
                       resized_pixel(src, area.size(), rule, x, y));
    }
  }
  return bytes;
}

void check_resize(const Family& in, const RgbFormat& out, Resize r, Rule rule, int degrees) {
  // The two paddings differ, so using one image's stride for the other shows up.
  const Image src(in.format, r.from, 3), dst(out, r.to, 2, degrees);
  src.fill_with_noise();
  RgbResizeFn* const resize = rule == Rule::kCentre ? in.resize_centre : in.resize_mean;
  resize(src.buffer.data(), r.from.width, r.from.height, src.stride, dst.buffer.data(), r.to.width,
         r.to.height, dst.stride, out.code, degrees);
  ASSERT_EQ(dst.buffer.bytes(), expected(src, dst, whole(r.to), rule, degrees))
      << r << ", format " << in.format.code << " to " << out.code << ", " << degrees
      << " degrees, rule " << static_cast<int>(rule);
}

TEST(RgbResize, EverySizeAndRotationFollowsTheFormula) {
  size_t turn = 0;  // the formats take turns
  for (const Resize& r : kResizes) {
    for (const int degrees : {0, 90, 180, 270}) {
      for (const Rule rule : {mean_rule(r), Rule::kCentre}) {
        // The source format changes with each check and the output format after five: turn 7 reads
        // kArgb and writes kRgb888. The 144 checks go through the 25 pairs more than five times.
        check_resize(kFamilies[turn % 5], kFamilies[turn / 5 % 5].format, r, rule, degrees);
        ++turn;
      }
    }
  }
}

TEST(RgbResize, EveryPairOfFormatsFollowsTheFormula) {
  // Exact halvings take whole rows, wider than the row of working words in the second.
  for (const Resize r : {Resize{{150, 4}, {75, 2}},
                         {{4400, 4}, {2200, 2}},
                         {{1196, 4}, {600, 2}},
                         {{45, 3}, {70, 5}},
                         {{300, 3}, {300, 3}}}) {
    for (const Family& in : kFamilies) {
      for (const Family& out : kFamilies) {
        // Without a turn an output row is contiguous; at 90 degrees its pixels are a stride apart.
        for (const int degrees : {0, 90}) {
          check_resize(in, out.format, r, mean_rule(r), degrees);
          check_resize(in, out.format, r, Rule::kCentre, degrees);
        }
      }
    }
  }
}

TEST(RgbResize, DescriptorsChooseTheSamplerAndRotation) {
  const Image src(kArgb, {23, 17}, 1);
  src.fill_with_noise();
  const Size to{10, 6};
  const Image plain(kRgb888, to, 4), turned(kRgb565, to, 4, 270), fast(kBgra, to, 0, 90);
  zem_resize(src.desc(), plain.desc());
  // zem_resize leaves the output alone even with good descriptors, so `plain` can be used again
  // for zem_resize_ex.
  EXPECT_EQ(plain.buffer.bytes(), untouched(plain.buffer.size()));

  zem_resize_ex(src.desc(), plain.desc());
  zem_resize_with_rotate(src.desc(), turned.desc(), 270);
  zem_fast_resize_with_rotate(src.desc(), fast.desc(), 90);
  EXPECT_EQ(plain.buffer.bytes(), expected(src, plain, whole(to), Rule::kShrink, 0));
  EXPECT_EQ(turned.buffer.bytes(), expected(src, turned, whole(to), Rule::kShrink, 270));
  // The fast call samples at the centre; the other two take the mean.
  EXPECT_EQ(fast.buffer.bytes(), expected(src, fast, whole(to), Rule::kCentre, 90));
}

TEST(RgbResize, BadArgumentsWriteNothing) {
  const GuardedBuffer in(256, 1), out(256);
  uint8_t *src = in.data(), *dst = out.data();
  for (RgbScalerFn* scale : {__ZemDownScaleRGB, __ZemUpScaleRGB, __zemDownScaleRGB1S,
                             __zemUpScaleRGB1S, __ZemSameScaleRGB}) {
    // The scaler for equal sizes refuses unequal ones, as checked further down. With a width of 2
    // that refusal would hide whether the bad argument was noticed.
    const int w = scale == __ZemSameScaleRGB ? 4 : 2;
    for (const PixelFormat bad : {XJPEG_I422, XJPEG_RGB565A8, XJPEG_RGB565_ALT}) {
      scale(src, 4, 4, 4, bad, dst, w, 4, 4, XJPEG_RGB888, 0);
      scale(src, 4, 4, 4, XJPEG_RGB888, dst, w, 4, 4, bad, 180);
      scale(src, 4, 4, 4, bad, dst, w, 4, 4, bad, 0);
    }
    for (const int degrees : {-90, 45, 360}) {
      scale(src, 4, 4, 4, XJPEG_RGB565, dst, w, 4, 4, XJPEG_RGB565, degrees);
    }
    for (const auto [from, to] : kEmptyResizes) {
      scale(src, from.width, from.height, 4, XJPEG_RGB565, dst, to.width, to.height, 4,
            XJPEG_RGB565, 0);
    }
    // INT32_MIN has no positive counterpart in an int, so a check that negates the stride or takes
    // its absolute value would overflow.
    for (const auto& [src_stride, dst_stride] : {std::pair{-4, 4}, {4, -4}, {INT32_MIN, 4}}) {
      scale(src, 4, 4, src_stride, XJPEG_RGB565, dst, w, 4, dst_stride, XJPEG_RGB565, 90);
    }
    scale(nullptr, 4, 4, 4, XJPEG_RGB565, dst, w, 4, 4, XJPEG_RGB565, 0);
    scale(src, 4, 4, 4, XJPEG_RGB565, nullptr, w, 4, 4, XJPEG_RGB565, 0);
  }
  zem_resize_with_rotate({4, 4, src, {}, XJPEG_RGB565, {}, -4},
                         {2, 2, dst, {}, XJPEG_RGB565, {}, 2}, 0);
  // A scaler called for the wrong relation of sizes writes nothing: the first gets equal sizes,
  // the second unequal ones.
  __ZemDownScaleRGB(src, 4, 4, 4, XJPEG_RGB565, dst, 4, 4, 4, XJPEG_RGB565, 0);
  __ZemSameScaleRGB(src, 4, 4, 4, XJPEG_RGB565, dst, 2, 2, 2, XJPEG_RGB565, 180);
  // ZemScale tells the two kinds of refusal apart: a null pointer gives 0, while an empty size
  // counts as done and gives 1.
  EXPECT_EQ(ZemScale(nullptr, 4, 4, dst, 2, 2, XJPEG_SCALE_FIT), 0);
  EXPECT_EQ(ZemScale(src, 4, 4, nullptr, 2, 2, XJPEG_SCALE_FIT), 0);
  for (const auto [from, to] : kEmptyResizes) {
    EXPECT_EQ(ZemScale(src, from.width, from.height, dst, to.width, to.height, XJPEG_SCALE_FIT), 1);
  }
  EXPECT_EQ(out.bytes(), untouched(out.size()));
}

TEST(RgbResize, ZemScaleFitsCentresAndStretches) {
  // Fitting 64x48 into 20x20 is limited by the width: 48 * 20 / 64 = 15 rows, centred at (20 - 15)
  // / 2 = 2. For 7x10 into 30x21 the height decides: 7 * 21 / 10 = 14 columns, starting at (30 -
  // 14) / 2 = 8. An unknown mode such as 77 fits without centring. For 50x1 the height becomes 4 /
  // 50 = 0, so nothing is written and the call still returns 1.
  const struct {
    Resize resize;
    int mode;
    Rect area;
    // The rule is listed because mean_rule doesn't hold here: 6x6 to 4x6 shrinks although the
    // height stays, where mean_rule would say kEnlarge. The taps differ too, with second offsets
    // of 4 and 3.
    Rule rule;
  } cases[] = {
      {{{64, 48}, {20, 20}}, XJPEG_SCALE_FIT, {0, 0, 20, 15}, Rule::kShrink},
      {{{64, 48}, {20, 20}}, 77, {0, 0, 20, 15}, Rule::kShrink},
      {{{64, 48}, {20, 20}}, XJPEG_SCALE_FIT_CENTRED, {0, 2, 20, 15}, Rule::kShrink},
      {{{7, 10}, {30, 21}}, XJPEG_SCALE_FIT_CENTRED, {8, 0, 14, 21}, Rule::kEnlarge},
      {{{9, 5}, {9, 8}}, XJPEG_SCALE_FIT_CENTRED, {0, 1, 9, 5}, Rule::kShrink},
      {{{50, 1}, {4, 4}}, XJPEG_SCALE_FIT_CENTRED, {}, Rule::kShrink},
      {{{6, 6}, {4, 6}}, XJPEG_SCALE_STRETCH, {0, 0, 4, 6}, Rule::kShrink},
      {{{6, 6}, {4, 7}}, XJPEG_SCALE_STRETCH, {0, 0, 4, 7}, Rule::kEnlarge},
  };
  for (const auto& [r, mode, area, rule] : cases) {
    const Image src(kRgb565, r.from, 0), dst(kRgb565, r.to, 0);
    src.fill_with_noise();
    EXPECT_EQ(ZemScale(src.buffer.data(), r.from.width, r.from.height, dst.buffer.data(),
                       r.to.width, r.to.height, mode),
              1);
    EXPECT_EQ(dst.buffer.bytes(), expected(src, dst, area, rule, 0)) << r << ", mode " << mode;
  }
}

TEST(RowWriters, UnpackTheLanesAndStepByTheRotation) {
  // Each word holds red, green and blue in lanes of 10 bits, wide enough for four samples: 4 * 255
  // = 1020. The mean writer divides each lane by 4 and drops the fraction, so 1019, 7 and 803
  // become 254, 1 and 200, the values in `samples`.
  const uint32_t sums[] = {1020 << 20 | 1019 << 10 | 7, 40 << 20 | 400 << 10 | 803};
  const uint32_t samples[] = {255 << 20 | 254 << 10 | 1, 10 << 20 | 100 << 10 | 200};
  for (const Family& family : kFamilies) {
    const size_t bytes = family.format.bytes;
    Bytes upwards = untouched(4 * bytes);
    // At 270 degrees the next pixel lies one stride back, so with a stride of 3 the first goes to
    // pixel 3 and the second to pixel 0.
    family.format.store(&upwards[3 * bytes], {255, 254, 1, 255});
    family.format.store(&upwards[0], {10, 100, 200, 255});

    const GuardedBuffer mean(4 * bytes), centre(4 * bytes);
    family.write_mean(sums, 2, &mean[3 * bytes], 3, 270);
    family.write_centre(samples, 2, &centre[3 * bytes], 3, 270);
    // An angle that is no quarter turn and a negative count must write nothing. Both calls aim at
    // pixel 1, which the calls above leave as fill, so a stray write there would be seen.
    family.write_mean(sums, 2, &mean[bytes], 3, 30);
    family.write_centre(samples, -1, &centre[bytes], 3, 0);
    EXPECT_EQ(mean.bytes(), upwards) << family.format.code;
    EXPECT_EQ(centre.bytes(), upwards) << family.format.code;
  }
}

}  // namespace
}  // namespace xjpeg::testing
