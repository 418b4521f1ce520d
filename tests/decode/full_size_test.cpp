// A full-size decode is libjpeg-turbo's, byte for byte, and every format follows from it.
#include <gtest/gtest.h>

#include <cmath>

#include "decode/expected.h"
#include "support/jpeg_surgery.h"
#include "support/memory_stream.h"
#include "support/reference_decoder.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

TEST(FullSize, EqualsTheReferenceForEveryKindAndSize) {
  for (const Size size : {Size{1, 1}, {2, 37}, {17, 1}, {32, 16}, {33, 17}, {131, 77}}) {
    for (const auto& [name, options] : file_kinds(size)) {
      const Bytes jpeg = make_jpeg(options);
      EXPECT_TRUE(Record(jpeg).decode(size) == expected_rgba(jpeg, options.color).pixels)
          << name << " at " << size.width << "x" << size.height;
    }
  }
}

// Noise at quality 100 fills several input windows and has the longest codes.
TEST(FullSize, EqualsTheReferenceFromEveryInput) {
  const Size size{150, 130};
  const Picture noise{size.width, size.height, 3, make_noise(size.width * size.height * 3)};
  const JpegOptions variants[] = {{.quality = 100},
                                  {.quality = 100, .restart_interval = 7},
                                  {.quality = 100, .progressive = true},
                                  {.quality = 100, .scans = scan_per_component_script(3)}};
  for (const JpegOptions& options : variants) {
    const Bytes jpeg = make_jpeg(noise, options);
    const Bytes expected = expected_rgba(jpeg, options.color).pixels;
    for (const InputKind kind : kInputKinds) {
      const Record record(jpeg, XJPEG_RGBA8888, 0, kind);
      SCOPED_TRACE(::testing::Message()
                   << "variant " << &options - variants << ", input " << int(kind));
      EXPECT_TRUE(record.decode(size) == expected);
      EXPECT_TRUE(record.decode(size) == expected) << "the second time";
    }
  }
}

// Horizontal waves of amplitudes that give first coefficients of about 90 to 230. Tables made for
// them give their sizes, 7 and 8, the shortest codes, so that values on both sides of 127 come
// with short codes.
Picture waves(int width, int height) {
  Picture picture{width, height, 1, Bytes(size_t{1} * width * height)};
  const int blocks = width / 8;
  for (int x = 0; x < width; ++x) {
    const int block = x / 8;
    const double amplitude = 16 + 24.0 * block / blocks;
    const double sample = 128 + amplitude * std::cos((2 * (x % 8) + 1) * M_PI / 16);
    for (int y = 0; y < height; ++y) *picture.at(x, y) = static_cast<uint8_t>(std::lround(sample));
  }
  return picture;
}

// Pictures of half a megapixel and more decode AC codes two at a time, where the data lets them:
// waves; noise, which has the longest codes and fills the last coefficients of its blocks; and
// bands of a photo and of noise, the first noise band of which turns pairs off for the rest.
TEST(FullSize, LargePicturesDecodeAsTheReferenceWhateverTheirData) {
  constexpr int kWidth = 1024, kHeight = 512, kBand = 128;
  Picture bands = make_photo(kWidth, kHeight, 1);
  for (int y = kBand; y < kHeight; y += 2 * kBand) {
    const Bytes noise = make_noise(size_t{kWidth} * kBand, y);
    std::copy(noise.begin(), noise.end(), bands.at(0, y));
  }
  const struct {
    const char* name;
    Picture picture;
    JpegOptions options;
  } cases[] = {
      {"waves", waves(kWidth, kHeight), {.quality = 100, .optimize = true}},
      {"noise", {kWidth, kHeight, 1, make_noise(size_t{kWidth} * kHeight)}, {.quality = 100}},
      {"bands", bands, {.quality = 90}},
  };
  for (const auto& [name, picture, options] : cases) {
    JpegOptions gray = options;
    gray.color = FixtureColor::kGray;
    const Bytes jpeg = make_jpeg(picture, gray);
    EXPECT_TRUE(Record(jpeg).decode({picture.width, picture.height}) ==
                expected_rgba(jpeg, gray.color).pixels)
        << name;
  }
}

// The decoder keeps 30 scans of a progressive frame, and passes over any after those.
TEST(FullSize, AProgressiveFrameTakesItsFirstThirtyScans) {
  ScanScript script = {{{0}, 0, 0}};
  for (int k = 1; k <= 30; ++k) script.push_back({{0}, k, k});
  const Bytes jpeg =
      make_jpeg({.width = 32, .height = 16, .color = FixtureColor::kGray, .scans = script});
  const auto with_scans = [&](size_t count) {
    const std::vector<size_t> scans = find_markers(jpeg, 0xDA);
    return count < scans.size() ? truncated(jpeg, scans[count]) + Bytes{0xFF, 0xD9} : jpeg;
  };
  const auto decoded = [](const Bytes& file) {
    return Record(file, XJPEG_GRAY8).decode({32, 16}).value();
  };
  EXPECT_TRUE(decoded(with_scans(31)) == decoded(with_scans(30)));
  EXPECT_FALSE(decoded(with_scans(30)) == decoded(with_scans(29))) << "the 30th scan is lost";
  EXPECT_TRUE(decoded(with_scans(30)) ==
              reference_decode(with_scans(30), {ReferenceOutput::kGray}).pixels);
}

// The decoder seeks over a long comment, and a progressive one back to the scans as well.
TEST(FullSize, StreamsThatSkipLessThanAskedAreReadOn) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg =
        make_jpeg({.progressive = progressive, .segments = {{0xFE, Bytes(60'000, 'c')}}});
    const Bytes expected = expected_rgba(jpeg, FixtureColor::kYCbCr).pixels;
    for (const bool can_rewind : {true, false}) {
      MemoryStream stream(jpeg, {.max_read = 1000, .max_skip = 100, .can_rewind = can_rewind});
      DecInfo* info = TOVEKDORV_CreateDecInfoWithStream(
          &stream, stream.size(), MemoryStream::read, MemoryStream::skip, stream.rewind_callback(),
          XJPEG_RGBA8888, 0);
      Bytes out(expected.size());
      EXPECT_TRUE(TOVEKDORV_DecodeJPEG(info, out.data(), 64, 48) == 1 && out == expected)
          << "progressive " << progressive << ", rewind " << can_rewind;
      TOVEKDORV_DestroyDecInfo(info);
    }
  }
}

Picture in_rgb_format(const Picture& rgba, PixelFormat format) {
  Picture result{rgba.width, rgba.height, rgb_pixel_bytes(format), {}};
  for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
    const uint8_t r = rgba.pixels[i], g = rgba.pixels[i + 1], b = rgba.pixels[i + 2];
    const int word = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    const Bytes pixel = format == XJPEG_RGBA8888   ? Bytes{r, g, b, 255}
                        : format == XJPEG_BGRA8888 ? Bytes{b, g, r, 255}
                        : format == XJPEG_ARGB8888 ? Bytes{255, r, g, b}
                                                   : Bytes{uint8_t(word), uint8_t(word >> 8)};
    result.pixels.insert(result.pixels.end(), pixel.begin(), pixel.end());
  }
  return result;
}

TEST(FullSize, EveryRgbFormatAndRotationIsThatPicture) {
  const Size size{45, 35};
  for (const auto& [name, options] : file_kinds(size)) {
    const Bytes jpeg = make_jpeg(options);
    const Picture rgba = expected_rgba(jpeg, options.color);
    for (const PixelFormat format : kOutputFormats) {
      if (!is_rgb(format)) continue;
      const Picture upright = in_rgb_format(rgba, format);
      for (const Rotation turn :
           {XJPEG_ROTATE_0, XJPEG_ROTATE_90, XJPEG_ROTATE_180, XJPEG_ROTATE_270}) {
        const Picture expected = rotated(upright, turn);
        EXPECT_TRUE(Record(jpeg, format, turn).decode({expected.width, expected.height}) ==
                    expected.pixels)
            << name << ", format " << format << ", rotation " << turn;
      }
    }
  }
}

// Y, U and V of every pixel: the file's own where it has them.
Picture expected_yuv(const Bytes& jpeg, FixtureColor color) {
  if (color == FixtureColor::kYCbCr) return reference_decode(jpeg, {ReferenceOutput::kComponents});
  Picture picture = expected_rgba(jpeg, color);
  for (size_t i = 0; i < picture.pixels.size(); i += 4) {
    uint8_t* p = &picture.pixels[i];
    const int r = p[0], g = p[1], b = p[2];
    p[0] = static_cast<uint8_t>((1225 * r + 2404 * g + 467 * b) >> 12);
    p[1] = static_cast<uint8_t>(((-691 * r - 1357 * g + 2048 * b) >> 12) + 128);
    p[2] = static_cast<uint8_t>(((2048 * r - 1715 * g - 333 * b) >> 12) + 128);
  }
  return picture;
}

Bytes in_yuv_format(const Picture& yuv, PixelFormat format, bool average_pairs) {
  const ChromaShift shift = chroma_shift(format);
  Bytes bytes;
  const auto append = [&](ChromaShift step, std::initializer_list<int> channels) {
    for (int y = 0; y < yuv.height; y += 1 << step.y) {
      for (int x = 0; x < yuv.width; x += 1 << step.x) {
        const uint8_t* first = yuv.at(x, y);
        const uint8_t* second = yuv.at(std::min(x + 1, yuv.width - 1), y);
        for (const int c : channels) {  // -1 is the luma of the pair's second pixel
          bytes.push_back(c < 0                    ? second[0]
                          : c > 0 && average_pairs ? (first[c] + second[c]) / 2
                                                   : first[c]);
        }
      }
    }
  };
  if (format == XJPEG_YUYV) return append(shift, {0, 1, -1, 2}), bytes;
  append({}, {0});
  if (format == XJPEG_NV12) append(shift, {1, 2});
  if (format == XJPEG_NV21) append(shift, {2, 1});
  if (is_planar(format)) append(shift, {1}), append(shift, {2});
  return bytes;
}

TEST(FullSize, EveryOtherFormatIsThatPictureAndIsNeverRotated) {
  for (const Size size : {Size{45, 35}, {16, 8}}) {
    for (const FileKind& kind : file_kinds(size)) {
      const JpegOptions& options = kind.options;
      const Bytes jpeg = make_jpeg(options);
      const Picture yuv = expected_yuv(jpeg, options.color);
      const auto same = [&](int c) {
        return options.sampling[c].h == options.sampling[0].h &&
               options.sampling[c].v == options.sampling[0].v;
      };
      const bool full_chroma = options.color == FixtureColor::kYCbCr && same(1) && same(2);
      for (const PixelFormat format : kOutputFormats) {
        if (is_rgb(format)) continue;
        const Bytes expected = in_yuv_format(yuv, format, full_chroma && format == XJPEG_I420);
        for (const Rotation turn : {XJPEG_ROTATE_0, XJPEG_ROTATE_90}) {
          EXPECT_TRUE(Record(jpeg, format, turn).decode(size) == expected)
              << kind.name << ", format " << format << ", rotation " << turn;
        }
      }
    }
  }
}

TEST(FullSize, RefusesFormatsThatNothingStores) {
  const Bytes jpeg = make_jpeg();
  for (const PixelFormat format : {int{XJPEG_RGB888}, int{XJPEG_RGB565A8}, 10, 16, 20, -1}) {
    const GuardedBuffer out(0);
    EXPECT_EQ(TOVEKDORV_DecodeJPEG(Record(jpeg, format).get(), out.data(), 64, 48), 0);
  }
  const Record record(jpeg, XJPEG_RGB888);
  EXPECT_FALSE(record.decode({64, 48}));
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_DECODE_FAILED);
}

// A missing argument is refused without a code, once the word left by an earlier call is cleared.
TEST(FullSize, RefusesAMissingArgumentWithoutACode) {
  const Record record(make_jpeg());
  Bytes out(64 * 48 * 4);
  const struct {
    DecInfo* info;
    uint8_t* out;
    Size size;
  } cases[] = {{nullptr, out.data(), {64, 48}},
               {record.get(), nullptr, {64, 48}},
               {record.get(), out.data(), {0, 48}},
               {record.get(), out.data(), {64, 0}},
               {record.get(), out.data(), {64, -1}}};
  for (const auto& [info, pixels, size] : cases) {
    gTOVEKDORV_Error = XJPEG_ERROR_NOT_JPEG;
    EXPECT_EQ(TOVEKDORV_DecodeJPEG(info, pixels, size.width, size.height), 0);
    EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NONE) << size.width << " x " << size.height;
  }
}

// Whatever both decoders take without complaint must agree; what only libjpeg-turbo takes must be
// something that this library is known not to decode.
TEST(Corpus, EqualsTheReference) {
  const auto paths = corpus_files();
  if (paths.empty()) GTEST_SKIP() << "no corpus";
  int compared = 0;
  for (const std::string& path : paths) {
    const Bytes jpeg = read_file(path);
    const Record record(jpeg);
    // A header that the parser refuses is a refusal of the file like any other.
    HeaderInfo header;
    const bool parsed = record.get() && TOVEKDORV_Parser(record.get(), &header);
    const auto ours =
        parsed ? record.decode({record->image_width, record->image_height}) : std::nullopt;
    const Reference reference = reference_decode(jpeg);
    if (!reference.ok || reference.warnings != 0) continue;
    if (path.find("spectral_all") != path.npos) continue;  // 64 scans, of which 30 are decoded
    const bool may_refuse = path.find("/unsupported/") != path.npos ||
                            path.find("/damaged/") != path.npos ||
                            path.find("no_huffman_tables") != path.npos;
    if (!ours && may_refuse) continue;
    EXPECT_TRUE(ours == reference.pixels) << path << (ours ? " differs" : " is refused");
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace xjpeg::testing
