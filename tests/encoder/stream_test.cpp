// The bytes of a stream: headers, tables and entropy coding, judged by libjpeg-turbo's encoder.
#include <gtest/gtest.h>

#include <algorithm>

#include "encoder/baseline.h"
#include "encoder/encode_support.h"
#include "encoder/output/markers.h"
#include "encoder/tables/huffman.h"
#include "support/jpeg_fixture.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

using namespace enc;

// Given our coefficients, the reference must write the very same tables, headers, restart markers,
// dummy blocks and data, in both modes.
void expect_reference_bytes(const RawInfo& raw, int quality) {
  // One baseline stream feeds both comparisons: the reference recodes its coefficients as baseline
  // and as progressive, so the second check also needs our two modes to arrive at the same
  // coefficients. If the assertion fails it leaves this helper alone, and the calling loop goes
  // on.
  const Bytes baseline = encode(raw, quality);
  ASSERT_FALSE(baseline.empty());
  EXPECT_EQ(from_tables_on(baseline), from_tables_on(sound_transcode(baseline, false)));
  EXPECT_EQ(from_tables_on(encode(progressive(raw), quality)),
            from_tables_on(sound_transcode(baseline, true)));
}

TEST(EncoderStream, EqualsTheReferenceForEverySamplingAndEdge) {
  for (const PixelFormat format : {XJPEG_I420, XJPEG_I422, XJPEG_I440, XJPEG_I444, XJPEG_GRAY8}) {
    // 17 is one column past a 16-pixel MCU, so an I420 row takes two MCUs, the second nearly all
    // padding.
    for (const Size size : {Size{1, 1}, {17, 8}, {64, 57}, {151, 150}}) {
      const Input photo(format, size), noise(format, size, Content::kNoise);
      SCOPED_TRACE(photo.name());
      for (const int quality : {3, 90}) expect_reference_bytes(photo.raw, quality);
      for (const int quality : {20, 100}) expect_reference_bytes(noise.raw, quality);
    }
  }
}

// Stark contrasts have only large coefficients, so the refinement scans pile up correction bits.
TEST(EncoderStream, EqualsTheReferenceWhenCorrectionBitsPileUp) {
  const Input tile(XJPEG_GRAY8, {8, 8}, Content::kNoise);
  for (int seed = 0; seed < 16; ++seed) {
    const Input input(XJPEG_GRAY8, {8 * 41, 8});
    for (size_t i = 0; i < input.pixels.size(); ++i) {
      // Row times 8, plus the column within the block, picks a tile pixel, so the blocks across
      // the picture are alike. With seed 3, i = 340 is row 1, column 4 of a block, and takes tile
      // pixel 8 + 4 + 3 = 15. The remainder by 64 wraps what the seed pushes past the tile.
      input.pixels[i] = tile.pixels[(i / (8 * 41) * 8 + i % 8 + seed) % 64] & 1 ? 255 : 0;
    }
    expect_reference_bytes(input.raw, 100);
  }
}

TEST(EncoderStream, QuantisationTablesAreThoseOfTheReferenceAtEveryQuality) {
  const Input input(XJPEG_I420, {8, 8});
  for (int quality = 1; quality <= 100; ++quality) {
    const Bytes reference = make_jpeg({.width = 8, .height = 8, .quality = quality});
    // Only the DQT segments are compared, so the two pictures need not share their pixels.
    EXPECT_EQ(segments(encode(input.raw, quality), 0xDB), segments(reference, 0xDB)) << quality;
  }
}

TEST(EncoderStream, BeginsWithJfifAndRestartsEveryFourMcusOrEveryRow) {
  const Bytes start = {0xFF, 0xD8, 0xFF, 0xE0, 0,  16, 'J', 'F', 'I', 'F',  0,
                       1,    1,    2,    0,    59, 0,  59,  0,   0,   0xFF, 0xDB};
  // An I420 MCU is 16 pixels wide, and a partial one counts: 40 pixels make 3 MCUs, 512 make 32
  // and 528 make 33.
  for (const auto& [width, interval] : {std::pair{16, 1}, {40, 3}, {512, 4}, {528, 33}}) {
    const Input input(XJPEG_I420, {width, 16});
    for (const Bytes& jpeg : {encode(input.raw), encode(progressive(input.raw))}) {
      EXPECT_TRUE(std::equal(start.begin(), start.end(), jpeg.begin()));
      // Comparing the whole list also demands exactly one DRI segment. Its interval is a
      // big-endian 16-bit number, hence the leading 0.
      EXPECT_EQ(segments(jpeg, 0xDD),
                (std::vector<Bytes>{Bytes{0, static_cast<uint8_t>(interval)}}));
    }
  }
}

// The digest was taken on x86-64. It pins the output across processors, compilers and versions.
TEST(EncoderStream, IsTheSameOnEveryProcessor) {
  uint32_t digest = 2166136261;
  for (const PixelFormat format : kInputFormats) {
    const Input input(format, {83, 45}, Content::kNoise);
    for (const Bytes& jpeg : {encode(input.raw, 97), encode(progressive(input.raw), 60)}) {
      // This is 32-bit FNV-1a, which depends on order: reordering the formats or the two modes
      // changes the digest, as does other noise from the fixture.
      for (const uint8_t byte : jpeg) digest = (digest ^ byte) * 16777619;
    }
  }
  EXPECT_EQ(digest, 3459008076u);
}

TEST(EncoderStream, OptimalCodesAreLimitedToSixteenBits) {
  uint32_t counts[kCountedSymbols] = {1, 2};
  constexpr int kSymbols = 44;  // Fibonacci counts make the tree this deep
  // The counts add up to 2971215071. A 45th symbol would take the sum past what 32 bits hold.
  for (int i = 2; i < kSymbols; ++i) counts[i] = counts[i - 1] + counts[i - 2];
  EncHuffTbl table;
  xjpeg_gen_optimal_table(nullptr, &table, counts);
  EXPECT_EQ(symbol_count(table.bits), kSymbols);
  // The last symbol is the most frequent, so it comes first, among the shortest codes.
  EXPECT_EQ(table.values[0], kSymbols - 1);
  uint32_t used = 0;
  // A code of a given length covers 2^(16 - length) of the 65536 patterns of 16 bits; one of
  // length 1 covers 32768.
  for (int length = 1; length <= 16; ++length) used += table.bits[length] << (16 - length);
  EXPECT_EQ(used, 0xFFFFu);  // every code but that of all ones
}

TEST(EncoderStream, CallersCanWriteBitsOfTheirOwn) {
  // The temporary Input is gone after this statement, so nothing below may need its pixels.
  const Encoder je = make_record(Input(XJPEG_I420, {8, 8}).raw);
  EXPECT_TRUE(__zem_jpeg_enc_write_bits(&je->entropy, 0b10100, 5));
  // The first three bits complete 10100 to 0xA5, the next eight make 0xFF, which brings a stuffed
  // zero byte, and two bits stay pending. That is why the offset is 3.
  EXPECT_TRUE(__zem_jpeg_enc_write_bits(&je->entropy, 0b101'11111111'00, 13));
  EXPECT_EQ(je->dest.offset(), 3u);
  EXPECT_TRUE(__zem_jpeg_enc_finish_compression(je.get()));
  // Finishing pads the pending 00 with ones to 0x3F, and no EOI follows.
  EXPECT_EQ(Bytes(je->dest.buffer, je->dest.writer.next), (Bytes{0xA5, 0xFF, 0x00, 0x3F}));
}

TEST(EncoderStream, CallersCanAddSegmentsOfTheirOwn) {
  const Encoder je = make_record(Input(XJPEG_I420, {8, 8}).raw);
  je->dest = EncDest::memory(nullptr, 0);
  for (int i = 0; i < 40; ++i) __zem_jpeg_enc_flush_buffer(je.get(), &je->dest);
  ASSERT_EQ(je->dest.capacity, kStagingBytes);  // not doubled by each call
  __zem_jpeg_enc_write_app14_marker(je.get());
  __zem_jpeg_enc_write_app14_marker_II(je.get());
  __zem_jpeg_enc_write_appn_marker(je.get());
  __zem_jpeg_enc_write_com_marker(je.get());
  using namespace std::string_literals;
  // The literal is split because the A of the text would otherwise be read as another digit of
  // \x0E. The s suffix keeps the embedded zeros.
  const std::string app14 = "\xFF\xEE\x00\x0E"s + "Adobe\x01\0\0\0\0\0"s;
  // The four calls leave three segments. The two APP14 ones differ only in their last byte, the
  // colour transform.
  EXPECT_EQ(std::string(je->dest.buffer, je->dest.writer.next),
            app14 + '\1' + app14 + '\0' + "\xFF\xFE\x00\x26"s +
                "File written by Adobe Photoshop\xA8 5.0");
  std::free(je->dest.buffer);
}

}  // namespace
}  // namespace xjpeg::testing
