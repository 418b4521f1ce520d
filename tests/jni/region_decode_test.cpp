// Rectangles that reach past the image, in every colour mode.
#include "bindings/jni/region_decode.h"

#include <gtest/gtest.h>

#include "bindings/jni/request.h"
#include "pixel/format.h"
#include "support/guarded_buffer.h"
#include "support/jpeg_fixture.h"
#include "xjpeg/region.h"

namespace xjpeg::jni {
namespace {

using testing::Bytes;
using testing::GuardedBuffer;

constexpr Size kImage{40, 32};

// What `rect` must hold, sample by sample, given the decode of the part of it inside the image.
Bytes expected_output(const Bytes& part, Rect inside, Rect rect, PixelFormat format) {
  // The two layouts differ in stride and plane offsets, so each sample is looked up by its
  // position in the image.
  const PlaneLayout from = plane_layout(format, inside.size());
  const PlaneLayout to = plane_layout(format, rect.size());
  Bytes expected;
  for (int i = 0; i < to.count; ++i) {
    const int step = i == 0 ? 1 : 2;
    // The second plane of a two-plane format holds interleaved chroma pairs, hence two bytes a
    // sample.
    const int sample_bytes = is_rgb(format) ? rgb_pixel_bytes(format) : i && to.count == 2 ? 2 : 1;
    // RGB output keeps the bytes it had outside the image; YUV output is filled with black, luma 0
    // and chroma 128.
    const uint8_t fill = is_rgb(format) ? GuardedBuffer::kDefaultFill : i == 0 ? 0 : 128;
    for (int y = rect.y; y < rect.bottom(); y += step) {
      for (int x = rect.x; x < rect.right(); x += step) {
        // A chroma sample is judged by the first pixel of its block. With the rectangle at x = -3
        // the samples lie at -3, -1, 1, 3 and 5: the one at -1 also covers column 0 but takes the
        // fill, and the one at 1 reads column (1 - 0) / 2 = 0 of the part.
        const bool in_image = x >= 0 && y >= 0 && x < kImage.width && y < kImage.height;
        // Means something only for samples in the image; elsewhere the unsigned sum may wrap, and
        // it is not used.
        const uint64_t at = from.planes[i].offset + (y - inside.y) / step * from.planes[i].stride +
                            (x - inside.x) / step * sample_bytes;
        for (int b = 0; b < sample_bytes; ++b)
          expected.push_back(in_image ? part.at(at + b) : fill);
      }
    }
  }
  return expected;
}

TEST(RegionPastTheImage, HoldsTheInsidePartInItsPlaceAndTheFillElsewhere) {
  const Bytes jpeg = testing::make_jpeg({.width = kImage.width, .height = kImage.height});
  const RequestPtr info(TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, jpeg.data(), jpeg.size(),
                                                XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP));
  HeaderInfo header;
  // The header is parsed first, then the Huffman data is scanned once; every region below is
  // decoded from this one request.
  ASSERT_TRUE(TOVEKDORV_Parser(info.get(), &header) && TOVEKDORV_ScanHuffmanInfo(info.get()));

  // Each `inside` is `rect` clipped to 40 x 32: 33 + 11 = 44 is cut to 40, which leaves 7 columns.
  // The last two rectangles only touch the image's edge and have no inside.
  const struct {
    Rect rect, inside;
  } cases[] = {{{-8, -4, 20, 10}, {0, 0, 12, 6}},
               {{-1, -1, 4, 4}, {0, 0, 3, 3}},
               {{-3, 5, 9, 7}, {0, 5, 6, 7}},
               {{33, 27, 11, 9}, {33, 27, 7, 5}},
               {{-5, -5, 51, 43}, {0, 0, 40, 32}},
               {{40, 0, 5, 5}, {}},
               {{-9, -9, 9, 20}, {}}};
  for (const int mode : {kColorRgba, kColorRgb565, kColorI420, kColorNv21}) {
    const PixelFormat format = color_mode_format(mode);
    for (const auto& [rect, inside] : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " at " << rect.x << ", " << rect.y);
      Bytes part(buffer_bytes(format, inside.size()));
      // An empty part has nothing to decode, so the decoder is not called for it.
      ASSERT_TRUE(part.empty() || decode_region(*info, part.data(), inside, format, 1));
      const GuardedBuffer out(buffer_bytes(format, rect.size()));
      ASSERT_EQ(DoDecodeRegionEx(out.data(), info.get(), rect.x, rect.y, rect.width, rect.height,
                                 mode, 1),
                1);
      EXPECT_EQ(out.bytes(), expected_output(part, inside, rect, format));
    }
  }

  const GuardedBuffer out(4 * 4 * 4);
  // The right edge, INT32_MAX + 4, does not fit in 32 bits; the rectangle must still count as
  // wholly outside and succeed.
  EXPECT_EQ(DoDecodeRegionEx(out.data(), info.get(), INT32_MAX, INT32_MIN, 4, 4, kColorRgba, 1), 1);
  // A format that is not among the colour modes gives 0, a null request -1.
  EXPECT_EQ(DoDecodeRegionEx(out.data(), info.get(), 0, 0, 4, 4, XJPEG_NV12, 1), 0);
  EXPECT_EQ(DoDecodeRegionEx(out.data(), nullptr, 0, 0, 4, 4, kColorRgba, 1), -1);
  // None of the three calls may have written a byte.
  EXPECT_EQ(out.bytes(), Bytes(out.size(), GuardedBuffer::kDefaultFill));
}

}  // namespace
}  // namespace xjpeg::jni
