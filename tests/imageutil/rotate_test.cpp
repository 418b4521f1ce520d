// Turning finished images in place.

#include "xjpeg/rotate.h"

#include "decoder/output/rotate_image.h"
#include "imageutil/model.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

// `rotate` turns a whole image in place, while `worker` turns the rows of one job from a source
// into a separate destination.
constexpr struct {
  int degrees;
  Rotation code;
  decltype(&DORVJ_RotateImage90) rotate;
  decltype(&_tovek_rotate_90) worker;
} kTurns[] = {{90, XJPEG_ROTATE_90, DORVJ_RotateImage90, _tovek_rotate_90},
              {180, XJPEG_ROTATE_180, DORVJ_RotateImage180, _tovek_rotate_180},
              {270, XJPEG_ROTATE_270, DORVJ_RotateImage270, _tovek_rotate_270}};

// The bytes of a unit in each plane; the planes after the first have half the size.
using Units = std::vector<int>;

// A unit moves as a whole. The chroma pairs of NV21 and NV12 are units of two bytes, so the order
// within a pair doesn't matter to the turn.
const std::pair<PixelFormat, Units> kFormats[] = {
    {XJPEG_RGB565, {2}},   {XJPEG_RGB565_ALT, {2}}, {XJPEG_ARGB8888, {4}}, {XJPEG_RGBA8888, {4}},
    {XJPEG_BGRA8888, {4}}, {XJPEG_I420, {1, 1, 1}}, {XJPEG_NV21, {1, 2}},  {XJPEG_NV12, {1, 2}}};

Bytes make_image(Size size, const Units& units) {
  return make_noise(units.size() == 1 ? area(size) * units[0] : frame_bytes(size));
}

Bytes turned(const Bytes& image, Size size, const Units& units, int degrees) {
  Bytes result(image.size());
  size_t start = 0;
  for (const int unit : units) {
    // Only the first plane starts at 0, so this singles out the full-size one; chroma sides round
    // up when odd.
    const Size plane = start == 0 ? size : half(size);
    // A quarter turn makes the plane's height the length of its rows; a half turn keeps the width.
    const int stride = degrees == 180 ? plane.width : plane.height;
    for (int i = 0; i < plane.width * plane.height; ++i) {
      const int index = turned_index(plane, degrees, stride, i % plane.width, i / plane.width);
      // The bytes within a unit keep their order; only the unit's place changes.
      std::copy_n(&image[start + i * unit], unit, &result[start + index * unit]);
    }
    start += area(plane) * unit;
  }
  return result;
}

TEST(RotateImage, AQuarterTurnIsClockwise) {
  // The rows are aA bB cC and dD eE fF. Clockwise, the left column read from the bottom becomes
  // the first row, dD aA. This pins the direction by hand, without turned_index.
  std::string image = "aAbBcCdDeEfF";
  EXPECT_EQ(DORVJ_RotateImage90(reinterpret_cast<uint8_t*>(image.data()), 3, 2, XJPEG_RGB565), 1);
  EXPECT_EQ(image, "dDaAeEbBfFcC");
}

TEST(RotateImage, EveryFormatTurnsWithAndWithoutThreads) {
  for (const auto& [format, units] : kFormats) {
    // 75x67 is odd both ways, so its chroma sides are rounded up, and the last two sizes are
    // narrow and tall.
    for (const Size size : {Size{1, 1}, {75, 67}, {6, 513}, {3, 4100}}) {
      const Bytes image = make_image(size, units);
      for (const auto& turn : kTurns) {
        SCOPED_TRACE(::testing::Message() << "format " << format << ", " << size.width << "x"
                                          << size.height << ", " << turn.degrees << " degrees");
        const Bytes expected = turned(image, size, units, turn.degrees);
        // Both calls overwrite their input, so each needs its own copy.
        const GuardedBuffer plain(image), threaded(image);
        ASSERT_EQ(turn.rotate(plain.data(), size.width, size.height, format), 1);
        ASSERT_EQ(
            DORVJ_FastRotateImage(threaded.data(), size.width, size.height, format, turn.code), 1);
        ASSERT_EQ(plain.bytes(), expected);
        ASSERT_EQ(threaded.bytes(), expected);
      }
    }
  }
}

TEST(RotateImage, JobsMayStartOnOddRows) {
  const Size size{5, 9};
  const Bytes image = make_image(size, {1, 2});
  for (const auto& turn : kTurns) {
    const GuardedBuffer dst(image.size());
    // Three jobs of 3 rows cover the 9 rows, out of order. The one at row 3 starts inside a pair
    // of luma rows that share a chroma row, and the joined result must still be complete.
    for (const int start : {6, 0, 3}) {
      const RotateJob job{image.data(), dst.data(), size.width, size.height, start, 3, XJPEG_NV21};
      turn.worker(&job);
    }
    // A null job must be ignored, leaving the finished picture as it is.
    turn.worker(nullptr);
    EXPECT_EQ(dst.bytes(), turned(image, size, {1, 2}, turn.degrees));
  }
}

TEST(RotateImage, OnlyTheTemporaryIsIndispensable) {
  const Size size{4, 600};
  const Bytes image = make_image(size, {2}), expected = turned(image, size, {2}, 270);
  for (const Resource resource : {Resource::kMemory, Resource::kThreads}) {
    bool has_temporary = resource == Resource::kThreads;  // it is the first allocation
    const int requests = for_each_fault(resource, [&](const InjectedFault&) {
      Bytes bytes = image;
      // Losing the temporary gives 0 and leaves the image unturned, never half done. With any
      // later request refused the turn must still finish and return 1.
      EXPECT_EQ(DORVJ_RotateImage270(bytes.data(), size.width, size.height, XJPEG_RGB565),
                has_temporary);
      EXPECT_EQ(bytes, has_temporary ? expected : image);
      has_temporary = true;
    });
    // More than one request means that a failure after the first was tried as well.
    EXPECT_GT(requests, 1);
  }
}

TEST(RotateImage, WhatIsNotTurnedStaysAsItWas) {
  const Bytes image = make_noise(2 * 600 * 4);
  Bytes bytes = image;
  for (const int height : {3, 600}) {
    // RGB888 reports success yet leaves the bytes alone, while the formats below are refused with
    // 0. A caller can't take 1 as proof that the image was turned.
    EXPECT_EQ(DORVJ_RotateImage90(bytes.data(), 2, height, XJPEG_RGB888), 1);
    for (const PixelFormat format : {XJPEG_I422, XJPEG_GRAY8, XJPEG_RGB565A8}) {
      EXPECT_EQ(DORVJ_RotateImage180(bytes.data(), 2, height, format), 0);
    }
    EXPECT_EQ(DORVJ_RotateImage270(bytes.data(), -2, height, XJPEG_RGB565), 0);
    EXPECT_EQ(DORVJ_RotateImage270(nullptr, 2, height, XJPEG_RGB565), 0);
    // XJPEG_ROTATE_0 is a refusal too, not a successful turn by nothing.
    EXPECT_EQ(DORVJ_FastRotateImage(bytes.data(), 2, height, XJPEG_RGB565, XJPEG_ROTATE_0), 0);
  }
  // Four bytes for each of these pixels come to nearly 2^64, while the buffer has 4800, so the
  // size must be refused before a byte is read.
  EXPECT_EQ(DORVJ_RotateImage90(bytes.data(), INT32_MAX, INT32_MAX, XJPEG_RGBA8888), 0);
  EXPECT_EQ(bytes, image);
}

}  // namespace
}  // namespace xjpeg::testing
