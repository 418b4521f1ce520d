// The conversion of I420 and NV21 frames to RGB565.

#include "imageutil/model.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// The JFIF factors in 16.16 fixed point, around a neutral chroma of 127.
Color converted(int y, int cb, int cr) {
  cb -= 127;
  cr -= 127;
  // Adding 32768, half of 65536, makes the shift round to the nearest value. At luma 100, Cb 127
  // and Cr 128 the sums are 91881, -46802 and 0, which become 1, -1 and 0, so the colour is 101,
  // 99, 100.
  const auto channel = [y](int sum) { return std::clamp(y + ((sum + 32768) >> 16), 0, 255); };
  return {channel(91881 * cr), channel(-22554 * cb - 46802 * cr), channel(116130 * cb)};
}

// Both layouts are built from the same luma and chroma, so one expected picture judges both. `u`
// and `v` must each hold a sample for every 2x2 block of the frame.
void check_both_layouts(Size size, const Bytes& u, const Bytes& v) {
  Bytes i420 = make_noise(area(size)), nv21 = i420, expected(2 * area(size));
  for (const Bytes* plane : {&u, &v}) i420.insert(i420.end(), plane->begin(), plane->end());
  for (size_t i = 0; i < u.size(); ++i) nv21.insert(nv21.end(), {v[i], u[i]});
  for (size_t i = 0; i < area(size); ++i) {
    // Row and column are halved separately: in a frame 512 wide, pixel 1027 is row 2, column 3,
    // and takes sample 1 * 256 + 1 = 257.
    const size_t chroma = i / size.width / 2 * half(size).width + i % size.width / 2;
    kRgb565.store(&expected[2 * i], converted(i420[i], u[chroma], v[chroma]));
  }

  const GuardedBuffer planar(i420), paired(nv21), from_i420(expected.size()),
      from_nv21(expected.size());
  EXPECT_EQ(zem_BrontYUV420toRGB565(planar.data(), size.width, size.height, words(from_i420)), 1);
  EXPECT_EQ(zem_BrontPYV0420toRGB565(paired.data(), size.width, size.height, words(from_nv21)), 1);
  EXPECT_EQ(from_i420.bytes(), expected) << size.width << "x" << size.height;
  EXPECT_EQ(from_nv21.bytes(), expected) << size.width << "x" << size.height;
}

TEST(YuvToRgb565, EveryPairOfChromaValuesFollowsTheFormula) {
  Bytes u, v;
  for (int pair = 0; pair < 256 * 256; ++pair) {
    u.push_back(pair % 256);
    v.push_back(pair / 256);
  }
  // 512 x 512 pixels have 256 x 256 chroma samples, one for each of the 65536 pairs.
  check_both_layouts({512, 512}, u, v);
}

TEST(YuvToRgb565, OddAndWideFramesFindTheirChroma) {
  for (const Size size : {Size{1, 1}, {1, 6}, {3, 3}, {70, 5}, {97, 4}, {4099, 3}}) {
    check_both_layouts(size, make_noise(area(half(size)), 2), make_noise(area(half(size)), 3));
  }
}

TEST(YuvToRgb565, EmptyFramesWriteNothing) {
  const GuardedBuffer src(8), dst(8);
  // A frame without pixels counts as converted, so the result is 1 here too.
  EXPECT_EQ(zem_BrontYUV420toRGB565(src.data(), -1, 3, words(dst)), 1);
  EXPECT_EQ(zem_BrontPYV0420toRGB565(src.data(), 3, 0, words(dst)), 1);
  EXPECT_EQ(dst.bytes(), untouched(dst.size()));
}

}  // namespace
}  // namespace xjpeg::testing
