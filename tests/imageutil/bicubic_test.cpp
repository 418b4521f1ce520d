// Bicubic resizing.

#include "imageutil/bicubic.h"

#include "imageutil/model.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

TEST(Bicubic, TheCubicTruncatesEachTermAndClamps) {
  // With arguments a, b, c, d and t = last / 65536, the values fit b + t(c - a) + t^2(2a - 2b + c
  // - d) + t^3(b - a + d - c), each product rounded down. For 0, 0, 255, 0 at one half that is 127
  // + 63 - 32 = 158. The last two cases reach 302 and -65 before the clamp.
  EXPECT_EQ(_cubic(9, 77, 200, 3, 0), 77);
  EXPECT_EQ(_cubic(0, 0, 255, 255, 32768), 127);
  EXPECT_EQ(_cubic(0, 0, 255, 0, 32768), 158);
  EXPECT_EQ(_cubic(10, 50, 90, 200, 16384), 60);  // 50 + 2 - 12 + 20
  EXPECT_EQ(_cubic(0, 255, 255, 0, 49152), 255);
  EXPECT_EQ(_cubic(255, 0, 0, 255, 32768), 0);
}

// Interpolates between the pixels pixel(i) of a line, at output sample `index`.
template <class PixelAt>
Color interpolated(const RgbFormat& format, int index, int source, int output, PixelAt pixel) {
  // The step is truncated before it is multiplied, so its error grows with index: from 2 pixels to
  // 3 the step is 43690, and index 2 lies at 87380, not 87381. Clamping the neighbours below
  // repeats the edge pixels.
  const int64_t position = index * ((int64_t{source} << 16) / output);
  Color q[4];
  for (int n = 0; n < 4; ++n)
    q[n] = pixel(std::clamp<int>((position >> 16) + n - 1, 0, source - 1));
  Color color{};
  for (int c = 0; c < 3; ++c)
    color[c] = _cubic(q[0][c], q[1][c], q[2][c], q[3][c], position & 0xFFFF);
  uint8_t stored[3];  // RGB565 loses its low bits after each pass
  format.store(stored, color);
  return format.load(stored);
}

Color resized_pixel(const RgbFormat& format, const uint8_t* src, Resize r, int x, int y) {
  // Four rows are interpolated along x first, then their results along y. As each pass truncates,
  // swapping them could change the result.
  return interpolated(format, y, r.from.height, r.to.height, [&](int row) {
    return interpolated(format, x, r.from.width, r.to.width, [&](int column) {
      return format.load(src + (row * r.from.width + column) * format.bytes);
    });
  });
}

TEST(Bicubic, PastesTheFormulasPixelsIntoTheRows) {
  constexpr int kX = 3, kY = 2;
  for (const RgbFormat& format : {kRgb565, kRgb888}) {
    for (const Resize& r : kResizes) {
      const size_t stride = (kX + r.to.width) * format.bytes;
      const GuardedBuffer src(make_noise(area(r.from) * format.bytes)), dst(stride * r.to.height);
      // Rows above the paste position are null and must not be touched; the kX pixels to its left
      // must keep their fill.
      std::vector<uint8_t*> rows(kY, nullptr);
      Bytes expected = dst.bytes();
      for (int y = 0; y < r.to.height; ++y) {
        rows.push_back(&dst[y * stride]);
        for (int x = 0; x < r.to.width; ++x) {
          format.store(&expected[y * stride + (kX + x) * format.bytes],
                       resized_pixel(format, src.data(), r, x, y));
        }
      }
      zem_resize_bicubic(src.data(), rows.data(), r.from.width, r.from.height, r.to.width,
                         r.to.height, kX, kY, format.code);
      ASSERT_EQ(dst.bytes(), expected) << r << ", format " << format.code;
    }
  }
}

TEST(Bicubic, PixelsInterpolateChannelByChannel) {
  const uint8_t black[3] = {}, magenta888[3] = {255, 0, 255}, magenta565[2] = {0x1F, 0xF8};
  uint8_t out[3];
  _interpolate_rgb888(black, black, magenta888, black, 32768, out);
  EXPECT_EQ(kRgb888.load(out), (Color{158, 0, 158, 255}));
  _interpolate_rgb565(black, black, magenta565, black, 32768, out);
  // RGB565 keeps only multiples of 8 in red and blue here, so 158 would become 19 * 8 = 152.
  EXPECT_EQ(kRgb565.load(out), (Color{152, 0, 152, 255}));
}

TEST(Bicubic, BadArgumentsWriteNothing) {
  const GuardedBuffer src(64, 1), dst(16);
  // All rows share the same 16 bytes, room for four pixels even at four bytes each, so a stray
  // write would show in dst.
  const std::vector<uint8_t*> rows(4, dst.data());
  for (const auto [from, to] : kEmptyResizes) {
    zem_resize_bicubic(src.data(), rows.data(), from.width, from.height, to.width, to.height, 0, 0,
                       XJPEG_RGB888);
  }
  zem_resize_bicubic(src.data(), rows.data(), 4, 4, 4, 4, 0, 0, XJPEG_RGBA8888);
  EXPECT_EQ(dst.bytes(), untouched(dst.size()));
}

}  // namespace
}  // namespace xjpeg::testing
