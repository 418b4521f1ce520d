// The natives' helpers that need no JVM.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "bindings/jni/benchmark.h"
#include "bindings/jni/input_file.h"
#include "bindings/jni/java_refs.h"
#include "bindings/jni/native_buffer.h"
#include "bindings/jni/pixel_ops.h"
#include "support/files.h"
#include "support/guarded_buffer.h"

namespace xjpeg::jni {
namespace {

using testing::Bytes;
using testing::GuardedBuffer;
using testing::TempFile;

TEST(RgbaToI420, GivesEachBlockItsFirstPixelsChromaAlsoAtOddSizes) {
  const Bytes white{255, 255, 255, 0}, black{0, 0, 0, 0}, red{255, 0, 0, 0}, blue{0, 0, 255, 0};
  Bytes rgba;
  for (const Bytes& pixel : {white, red, red, red, red, black, blue, red, black}) {
    rgba.insert(rgba.end(), pixel.begin(), pixel.end());
  }
  // Nine luma samples and two planes of 2 x 2 chroma samples make 17 bytes. The first block holds
  // one white pixel and three red ones, yet its chroma is the neutral 128 of the white.
  const GuardedBuffer source(rgba), i420(17);
  argb88882Yuv420p(i420.data(), source.data(), 3, 3);
  EXPECT_EQ(i420.bytes(), (Bytes{235, 81, 81, 81, 81, 16, 40, 81, 16,  //
                                 128, 90, 239, 128,                    //
                                 128, 239, 110, 128}));
}

TEST(Utf8, TakesAPairAsOneCharacterAndLoneSurrogatesAndNulAsJniDoes) {
  // In the third case the first D83D is followed by another high surrogate, so it stands alone as
  // three bytes; the second one pairs with DE00 and makes four.
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"a/\u00E9\u20AC", "a/\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600.jpg", "\xF0\x9F\x98\x80.jpg"},
      {u"\xD83D\xD83D\xDE00", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      {u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
      {std::u16string(1, u'\0'), "\xC0\x80"},
  };
  for (const auto& [text, utf8] : cases) {
    const std::span<const jchar> units(reinterpret_cast<const jchar*>(text.data()), text.size());
    // Exactly the room that callers must provide for this many units, so writing more would run
    // past the guarded end.
    const GuardedBuffer out(kUtf8BytesPerUnit * text.size());
    const size_t written = encode_utf8(units, reinterpret_cast<char*>(out.data()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), written), utf8);
  }
}

TEST(SubImage, IsCopiedOnlyFromInsideTheSource) {
  const Bytes source{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 3 x 2 pixels of two bytes
  const GuardedBuffer out(4, 0);
  const auto copy = [&](int x0, int x1, int y0, int y1) {
    return getSubImageBuffer(source.data(), out.data(), 3, 2, 2, x0, x1, y0, y1);
  };
  // In turn: a start before the first column, an end past the third, an end before its start, and
  // an end past the second row.
  EXPECT_FALSE(copy(-1, 0, 0, 1) || copy(2, 4, 0, 1) || copy(2, 1, 0, 1) || copy(0, 1, 1, 3));
  // Rows that end before they start are no error; nothing is copied.
  EXPECT_TRUE(copy(0, 3, 2, 1));
  EXPECT_EQ(out.bytes(), Bytes(4, 0));
  // Ends are exclusive. This is column 2 of both rows, at bytes 2 * 2 = 4 and 6 + 4 = 10.
  EXPECT_TRUE(copy(2, 3, 0, 2));
  EXPECT_EQ(out.bytes(), (Bytes{4, 5, 10, 11}));
}

TEST(NativeBuffer, HoldsItsPictureWhereTheReckonedBytesWouldNot) {
  DecInfo info{};
  info.out_format = XJPEG_NV21;
  EXPECT_EQ(NativeBuffer(XJPEG_NV21, {10, 10}).size(), 100 * getBytePerPixel(&info));
  // A single pixel still needs a whole chroma pair: 1 + 2 bytes.
  EXPECT_EQ(NativeBuffer(XJPEG_NV21, {1, 1}).size(), 3u);
  // 32768 * 32768 pixels of four bytes are 2^32 bytes, which is refused.
  EXPECT_FALSE(NativeBuffer(XJPEG_RGBA8888, {1 << 15, 1 << 15}));
  // The product of these sides is a harmless looking 1, so the sides themselves must be judged.
  EXPECT_FALSE(NativeBuffer(XJPEG_RGBA8888, {-1, -1}));
}

TEST(InputFile, FailsWhenTheFileShrinksAfterItWasSized) {
  const TempFile file(Bytes(100));
  Bytes contents(getFileSize(file.path()));
  EXPECT_TRUE(InputFile(file.path()).read_start(contents));
  // `contents` still asks for 100 bytes, so a read that comes up one short must count as failure.
  ASSERT_EQ(truncate(file.path(), 99), 0);
  EXPECT_FALSE(InputFile(file.path()).read_start(contents));
}

TEST(Benchmark, AppendsALineForEachResult) {
  const TempFile file;
  // The percent sign shows that the name is written as text, not taken as a format.
  // kDecodeBenchmark in the place of the quality selects the decode line.
  EXPECT_TRUE(append_result(file.path(), {"100%s", kDecodeBenchmark, {120, 340, 0}, 30.5}));
  EXPECT_TRUE(append_result(file.path(), {"b", 90, {7, 2000, 1000}, 41}));
  const Bytes lines = file.bytes();
  EXPECT_EQ(std::string(lines.begin(), lines.end()),
            "100%s\tDecode Speed : 120ms\tSKIA Speed : 340ms\tPSNR : 30.500000\n"
            "b\tEncode Speed : 7 ms\tEncode Quality : 90\tOrigin File Size : 2000 Bytes\t"
            "Encode File Size : 1000 Bytes\tPSNR : 41.000000\n");
  // /dev/full can be opened but refuses what is written, so the error shows only at the write or
  // the flush.
  EXPECT_FALSE(append_result("/dev/full", {"c", 90, {}, 0}));
}

TEST(Benchmark, ClockCountsSecondsSinceTheEpoch) {
  // A minute's tolerance catches a wrong unit or epoch without depending on how fast the two calls
  // follow each other.
  EXPECT_NEAR(gettime(), static_cast<double>(std::time(nullptr)), 60);
}

}  // namespace
}  // namespace xjpeg::jni
