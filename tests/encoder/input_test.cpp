// Every input format against a pixel-by-pixel statement of the samples that it stands for.
#include <gtest/gtest.h>

#include <algorithm>

#include "encoder/encode_support.h"
#include "encoder/input/downscale_yuyv.h"
#include "encoder/input/fetch.h"
#include "encoder/scan.h"
#include "pixel/format.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

using namespace enc;

// These include sides of one sample, odd sides, and a picture that fills its 16 by 16 MCU exactly
// and needs no padding.
constexpr Size kSizes[] = {{1, 1},   {1, 19},  {19, 1},  {2, 2},
                           {15, 17}, {16, 16}, {33, 40}, {142, 35}};

// Works out one sample at a time straight from the source pixels, as a slow but plain reference
// for the fetchers. It keeps a copy of the record but not of the pixels, so the Input must outlive
// it.
class Model {
 public:
  explicit Model(const RawInfo& raw)
      : raw_(raw),
        layout_(plane_layout(raw.format, {raw.width, raw.height})),
        shift_(is_rgb(raw.format) ? ChromaShift{1, 1} : chroma_shift(raw.format)) {}

  ChromaShift shift(int component) const { return component ? shift_ : ChromaShift{}; }

  // Beyond the picture, the nearest sample inside it.
  int sample(int c, int x, int y) const {
    // These two formats are read in whole pairs, so an odd last column is ignored: with a width of
    // 19, column 17 is the last one and is repeated. A width of 1 still counts as 1.
    const bool whole_pairs = raw_.format == XJPEG_RGB565 || raw_.format == XJPEG_YUYV;
    const int width = whole_pairs ? std::max(raw_.width & ~1, 1) : raw_.width;
    x = std::min(x, (width - 1) >> shift(c).x);
    y = std::min(y, (raw_.height - 1) >> shift(c).y);
    if (is_rgb(raw_.format)) return c == 0 ? luma(rgb(x, y)) : chroma(c, x, y);
    // A pair of pixels is stored as Y0 U Y1 V, so luma lies at 2x, U at 4x + 1 and V at 4x + 3.
    if (raw_.format == XJPEG_YUYV) return row(0, y)[c == 0 ? 2 * x : 4 * x + 2 * c - 1];
    if (c == 0 || is_planar(raw_.format)) return row(c, y)[x];
    // NV21 stores V before U and NV12 the reverse. For U the comparison adds 1 in NV21 and 0 in
    // NV12, and for V the other way round.
    return row(1, y)[2 * x + ((c == 1) == (raw_.format == XJPEG_NV21))];
  }

 private:
  struct Rgb {
    int r, g, b;
  };

  const uint8_t* row(int plane, int y) const {
    return raw_.pixels + layout_.planes[plane].offset + y * layout_.planes[plane].stride;
  }

  Rgb rgb(int x, int y) const {
    // Clamped again because chroma asks for the pixels at 2x + 1 and 2y + 1. With a width of 19,
    // chroma column 9 asks for pixel 19 and gets 18.
    const uint8_t* p = row(0, std::min(y, raw_.height - 1)) +
                       std::min(x, raw_.width - 1) * rgb_pixel_bytes(raw_.format);
    if (raw_.format == XJPEG_BGRA8888) return {p[2], p[1], p[0]};
    if (raw_.format != XJPEG_RGB565) return {p[0], p[1], p[2]};
    const int word = p[0] | p[1] << 8;
    // Each field is widened to the middle of the range its missing low bits cover, so a red of 31
    // becomes 252 and a red of 0 becomes 4.
    return {(word >> 11) * 8 + 4, (word >> 5 & 63) * 4 + 2, (word & 31) * 8 + 4};
  }

  // The weights and rounding differ by format and must match the fetchers exactly. The RGB565
  // weights add up to 4116, more than 4096, but white is only (252, 254, 252) there and gives 254,
  // so the result stays within a byte.
  int luma(Rgb p) const {
    if (raw_.format == XJPEG_RGB565) return (1245 * p.r + 2404 * p.g + 467 * p.b) >> 12;
    if (raw_.format == XJPEG_RGB888) return (1225 * p.r + 2404 * p.g + 467 * p.b) >> 12;
    return (19595 * p.r + 38470 * p.g + 7471 * p.b + 32768) >> 16;
  }

  int chroma(int c, int x, int y) const {
    Rgb sum{};
    int jfif_sum = 0;
    for (int i = 0; i < 4; ++i) {
      const Rgb p = rgb(2 * x + i % 2, 2 * y + i / 2);
      sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
      const int weighted = c == 1 ? -11059 * p.r - 21709 * p.g + 32768 * p.b
                                  : 32768 * p.r - 27439 * p.g - 5329 * p.b;
      jfif_sum += (weighted + 128 * 65536 + 32767) >> 16;
    }
    // Four-byte formats convert each pixel first and then average, with a rounding term that
    // alternates by column: a sum of 6 gives 1 in an even column and 2 in an odd one.
    if (rgb_pixel_bytes(raw_.format) == 4) return (jfif_sum + 1 + x % 2) >> 2;
    // RGB888 uses only the top left pixel of each 2 by 2 group, while RGB565 averages the colours
    // of all four before converting and rounds only green.
    const Rgb p = raw_.format == XJPEG_RGB888 ? rgb(2 * x, 2 * y)
                                              : Rgb{sum.r >> 2, (sum.g + 2) >> 2, sum.b >> 2};
    // The shift rounds down for negative sums as well: (1, 0, 0) gives -691 >> 12 = -1 for U,
    // hence 127.
    return 128 +
           ((c == 1 ? 2048 * p.b - 691 * p.r - 1357 * p.g : 2048 * p.r - 1715 * p.g - 333 * p.b) >>
            12);
  }

  RawInfo raw_;
  PlaneLayout layout_;
  ChromaShift shift_;
};

// Checks the iMCU row now in the sample buffers, including the padding to the right of and below
// the picture. It relies on imcu_row_num, so it must run before the record moves to the next row.
int count_wrong_samples(const JEInfo& je, const Model& model) {
  int wrong = 0;
  for (const EncComponentInfo& component : je.frame.components()) {
    const int c = component.component_index;
    const int top = je.coef.imcu_row_num * component.imcu_sample_rows();
    for (uint32_t y = 0; y < component.imcu_sample_rows(); ++y) {
      for (uint32_t x = 0; x < component.padded_width(); ++x) {
        wrong += je.sample_bufs.samples[c][y][x] != model.sample(c, x, top + y);
      }
    }
  }
  return wrong;
}

TEST(EncoderInput, FetchersGiveTheExactSamplesAndRepeatTheEdges) {
  for (const PixelFormat format : kInputFormats) {
    for (const Size size : kSizes) {
      const Input input(format, size, Content::kNoise);
      // The record walks down the picture one iMCU row at a time: fetch, compare, advance.
      for (const Encoder je = make_record(input.raw); has_rows_left(*je); next_imcu_row(*je)) {
        fetcher_for(format)(je.get());
        ASSERT_EQ(count_wrong_samples(*je, Model(input.raw)), 0) << input.name();
      }
    }
  }
}

TEST(EncoderInput, EveryFormatDecodesToItsSamplesAtQuality100) {
  for (const PixelFormat format : kInputFormats) {
    for (const Size size : kSizes) {
      const Input input(format, size);
      const Reference decoded =
          reference_decode(encode(input.raw, 100), {ReferenceOutput::kComponents});
      ASSERT_TRUE(decoded.ok && decoded.warnings == 0) << input.name() << ": " << decoded.message;
      ASSERT_EQ((Size{decoded.width, decoded.height}), size);
      const Model model(input.raw);
      int worst = 0;
      for (size_t i = 0; i < decoded.pixels.size(); ++i) {
        const int c = i % decoded.channels, pixel = i / decoded.channels;
        // The decoded components all have full size, so the pixel position is shifted down to find
        // its chroma sample. At a width of 19, pixel 25 is column 6 of row 1 and with 4:2:0
        // belongs to chroma sample (3, 0).
        const int expected = model.sample(c, pixel % size.width >> model.shift(c).x,
                                          pixel / size.width >> model.shift(c).y);
        worst = std::max(worst, std::abs(decoded.pixels[i] - expected));
      }
      // Rounding in the transforms and in quantisation may move a sample slightly, so a difference
      // of up to 2 is allowed.
      EXPECT_LE(worst, 2) << input.name();
    }
  }
}

TEST(EncoderInput, PlanesMayLieApart) {
  for (const PixelFormat format : {XJPEG_I420, XJPEG_NV21, XJPEG_NV12}) {
    const Input input(format, {21, 515});
    // Each plane gets a guarded buffer of exactly its own length, so a read past its end is
    // caught.
    const auto plane = [&](int i) {
      const Plane p = plane_layout(format, {21, 515}).planes[i];
      return GuardedBuffer(std::span(input.raw.pixels + p.offset, input.raw.pixels + p.end()));
    };
    const GuardedBuffer first = plane(0), second = plane(1),
                        third = plane(format == XJPEG_I420 ? 2 : 0);
    RawInfo apart = input.raw;
    apart.pixels = nullptr;
    apart.plane0 = first.data();
    apart.plane1 = second.data();
    // Only I420 needs a third plane. The two NV formats must encode without it, and must ignore it
    // once it is set below.
    EXPECT_EQ(encode(apart).empty(), format == XJPEG_I420);
    apart.plane2 = third.data();
    EXPECT_EQ(encode(apart), encode(input.raw));
    Output out;
    ASSERT_TRUE(TOVEKDORV_PEncodeJpegToBuffer(&apart, &out.data, &out.size, 90));
    EXPECT_EQ(out.bytes(), encode(input.raw));
  }
}

TEST(EncoderInput, CameraFetchersKeepOrDropTheChromaOfOddRows) {
  const Input input(XJPEG_YUYV, {36, 5}, Content::kNoise);
  const Model model(input.raw);
  // With a shift of 0 each row keeps its own chroma. With 1 the chroma of odd rows is dropped, not
  // averaged: chroma row 1 comes from picture row 2, and row 3 adds nothing.
  for (const int shift : {0, 1}) {
    const Encoder je = make_record(input.raw);
    ASSERT_TRUE(shift ? __zem_jpeg_enc_get_raw_brontel422_data(je.get())
                      : __zem_jpeg_enc_get_raw_brontel422_data_for_yuv422(je.get()));
    for (int i = 0; i < 36 * 5; ++i) {
      const int x = i % 36, y = i / 36;
      EXPECT_EQ(je->sample_bufs.samples[0][y][x], model.sample(0, x, y));
      for (const int c : {1, 2}) {
        EXPECT_EQ(je->sample_bufs.samples[c][y >> shift][x / 2],
                  model.sample(c, x / 2, y >> shift << shift));
      }
    }
  }
  EXPECT_FALSE(
      __zem_jpeg_enc_get_raw_brontel422_data(make_record(Input(XJPEG_GRAY8, {8, 8}).raw).get()));
}

TEST(EncoderInput, DownscalerAveragesTheQuarterPoints) {
  const Input input(XJPEG_YUYV, {40, 23}, Content::kNoise);
  const Model model(input.raw);
  constexpr int kUsedWidth = 38, kWidth = 7, kHeight = 5;
  Bytes expected;
  for (int c = 0; c < 3; ++c) {
    // Chroma is taken at every second output column and row, so a 7 by 5 result has 35 luma
    // samples and 4 by 3 samples for each chroma plane, 59 bytes in all.
    for (int y = 0; y < kHeight; y += c ? 2 : 1) {
      for (int x = 0; x < kWidth; x += c ? 2 : 1) {
        int sum = 0;
        for (const auto& [across, down] : {std::pair{1, 1}, {1, 3}, {3, 1}, {3, 3}}) {
          // Gives the source column for one quarter point of an output pixel. For x = 1 the two
          // columns are (9 + 38) / 7 = 6 and (28 + 38) / 7 = 9; chroma halves them to 3 and 4.
          const int column = (across * kUsedWidth / 4 + x * kUsedWidth) / kWidth;
          sum += model.sample(c, c ? column / 2 : column, (down * 23 / 4 + y * 23) / kHeight);
        }
        expected.push_back(sum / 4);
      }
    }
  }
  const GuardedBuffer out(expected.size());
  // Only 38 of the 40 columns are used, so the width and the row stride are passed separately.
  __zem_jpeg_enc_down_scale_yuv422(input.raw.pixels, kUsedWidth, 23, 40, out.data(), kWidth,
                                   kHeight);
  EXPECT_EQ(out.bytes(), expected);
}

}  // namespace
}  // namespace xjpeg::testing
