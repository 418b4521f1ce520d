// Alpha blending.

#include "imageutil/model.h"
#include "xjpeg/encode_error.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// In either mode an overlay pixel is a pixel of the image's format and then its alpha.
void blend_pixel(const RgbFormat& format, const uint8_t* over, uint8_t* under) {
  // The alpha follows the colour bytes, so it is over[2] for RGB565 and over[3] for RGB888, and an
  // overlay pixel is one byte longer than an image pixel.
  const int alpha = over[format.bytes];
  const Color top = format.load(over);
  Color color = format.load(under);
  for (int c = 0; c < 3; ++c) {
    // Each product is shifted on its own, so two fractions are dropped: top 200 over 100 at alpha
    // 127 gives 25600 >> 8 = 100 plus 12900 >> 8 = 50. The uneven weights make the ends exact:
    // alpha 255 leaves only the overlay and alpha 0 only the image.
    color[c] = (top[c] * (alpha + 1) >> 8) + (color[c] * (256 - alpha) >> 8);
  }
  format.store(under, color);
}

constexpr std::pair<BlendMode, RgbFormat> kModes[] = {{XJPEG_BLEND_RGB888, kRgb888},
                                                      {XJPEG_BLEND_RGB565, kRgb565}};

// The widths take the scalar path, the vector path, and both in one row.
TEST(Blend, FollowsTheFormulaAtEveryWidth) {
  constexpr int kX = 3, kY = 2, kHeight = 9;
  for (const auto& [mode, format] : kModes) {
    for (int width = 1; width <= 70; ++width) {
      // The blended area ends at the image's last column and row, with 3 columns and 2 rows of
      // untouched pixels before it.
      const Size size{kX + width, kY + kHeight};
      const GuardedBuffer overlay(make_noise(width * kHeight * (format.bytes + 1), width));
      const GuardedBuffer image(make_noise(area(size) * format.bytes, 100));
      Bytes expected = image.bytes();
      for (int i = 0; i < width * kHeight; ++i) {
        // With width 5 the image is 8 wide, and i = 7 is row 1, column 2 of the overlay, so index
        // is (2 + 1) * 8 + 3 + 2 = 29.
        const int index = (kY + i / width) * size.width + kX + i % width;
        blend_pixel(format, &overlay[i * (format.bytes + 1)], &expected[index * format.bytes]);
      }
      ASSERT_EQ(TOVEKDORV_CODEC_Blend(overlay.data(), image.data(), width, kHeight, size.width,
                                      size.height, kX, kY, mode),
                1);
      ASSERT_EQ(image.bytes(), expected) << "mode " << mode << ", width " << width;
    }
  }
}

TEST(Blend, OverlappingBuffersGoPixelByPixel) {
  constexpr int kWidth = 80, kGap = 12;
  for (const auto& [mode, format] : kModes) {
    Bytes bytes = make_noise(4 * kWidth), expected = bytes;
    for (int i = 0; i < kWidth; ++i) {
      // The model must run in this order, because later overlay pixels lie in bytes already
      // blended. In RGB888 pixel 3 is read from bytes 12 to 15, which pixels 0 and 1 have written.
      // Loading several pixels before storing would give other bytes.
      blend_pixel(format, &expected[i * (format.bytes + 1)], &expected[kGap + i * format.bytes]);
    }
    TOVEKDORV_CODEC_Blend(bytes.data(), &bytes[kGap], kWidth, 1, kWidth, 1, 0, 0, mode);
    EXPECT_EQ(bytes, expected) << mode;
  }
}

TEST(Blend, RefusalsSetTheErrorWordAndWriteNothing) {
  const GuardedBuffer overlay(100, 255), image(48);
  // The first two cases are wrong in more than one way and fix the order of the checks: null, then
  // mode, then size. The INT32_MAX cases would overflow if offset and length were added as int. An
  // area with no pixels is a success, not an error.
  const struct {
    bool has_overlay;
    Rect area;
    BlendMode mode;
    int32_t error;
  } cases[] = {
      {false, {9, 9, 9, 9}, 7, XJPEG_CODEC_ERROR_NULL},
      {true, {9, 9, 9, 9}, 7, XJPEG_CODEC_ERROR_BLEND_MODE},
      {true, {0, 0, 5, 4}, XJPEG_BLEND_RGB888, XJPEG_CODEC_ERROR_SIZE},
      {true, {0, 1, 4, 4}, XJPEG_BLEND_RGB565, XJPEG_CODEC_ERROR_SIZE},
      {true, {-1, 0, 2, 2}, XJPEG_BLEND_RGB888, XJPEG_CODEC_ERROR_SIZE},
      {true, {0, -1, 2, 2}, XJPEG_BLEND_RGB888, XJPEG_CODEC_ERROR_SIZE},
      {true, {INT32_MAX, 0, 2, 2}, XJPEG_BLEND_RGB888, XJPEG_CODEC_ERROR_SIZE},
      {true, {0, 2, 2, INT32_MAX}, XJPEG_BLEND_RGB565, XJPEG_CODEC_ERROR_SIZE},
      {true, {1, 1, -3, 2}, XJPEG_BLEND_RGB888, 0},
      {true, {1, 1, 2, 0}, XJPEG_BLEND_RGB565, 0},
  };
  for (const auto& [has_overlay, area, mode, error] : cases) {
    // The word is cleared for each case, so an error left by the case before can't pass for this
    // one's, and a success must leave it 0.
    debug_DorvCodecError = 0;
    EXPECT_EQ(TOVEKDORV_CODEC_Blend(has_overlay ? overlay.data() : nullptr, image.data(),
                                    area.width, area.height, 4, 4, area.x, area.y, mode),
              error == 0);
    EXPECT_EQ(debug_DorvCodecError, error);
  }
  EXPECT_EQ(image.bytes(), untouched(image.size()));
}

}  // namespace
}  // namespace xjpeg::testing
