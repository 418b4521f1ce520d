// The piece-by-piece interface: strips of samples, rows and columns of coefficients, table sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "encoder/encode_support.h"
#include "pixel/format.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/picture.h"
#include "support/reference_decoder.h"
#include "xjpeg/encode_mcu.h"

namespace xjpeg::testing {
namespace {

constexpr EncOption kOption{90, nullptr, 0};
constexpr SinkDesc kMemory{XJPEG_SINK_MEMORY, nullptr, nullptr, 0};

// In MCUs of 4:2:0. The default restart interval is then half a row, and marker numbers wrap.
constexpr int kColumns = 8, kRows = 11;

// Gives only a size and a format and leaves the pixel pointers null, because these tests hand over
// their samples or coefficients call by call.
RawInfo describe(Size size = {16 * kColumns, 16 * kRows}, PixelFormat format = XJPEG_I420) {
  RawInfo raw{};
  raw.width = size.width;
  raw.height = size.height;
  raw.format = format;
  return raw;
}

EncTableSet table_set(int restart_each_row) {
  EncTableSet set{3, 3, {}, {}, restart_each_row, 5000, {{2, 2, 2}, {0, 1, 1}, {1, 1, 1}}};
  // The three tables are filled with 5, 10 and 15, so they can be told apart.
  for (int n = 0; n < 3; ++n) std::ranges::fill(set.base_tables[n], 5 * (n + 1));
  return set;
}

// Ends a record and takes over its output. Records whose encode failed come through here too, and
// then the size stays 0 and the result is empty.
Bytes finish(JEInfo* je) {
  Output out;
  uint32_t size = 0;
  zem_jpeg_enc_mcu_finish(je, &out.data, &size);
  return {out.data, out.data + size};
}

// Holds one picture's worth of 4:2:0 coefficients and feeds it either by MCU rows or by MCU
// columns, so that both ways can be compared on the same blocks.
class Coefficients {
 public:
  // Dense and extreme, so that blocks come near their greatest length.
  Coefficients() {
    Random random;
    for (Block& block : blocks_) {
      // About half of the blocks use 1023, the largest AC magnitude that baseline coding has a
      // code for, and the rest use 1. Each value is then -limit, 0 or limit.
      const int limit = random.between(0, 1) ? 1023 : 1;
      for (int16_t& value : block.values) value = limit * random.between(-1, 1);
    }
  }

  int16_t* block(int column, int row, int i) {
    // Blocks are stored by MCU row, then column, then place in the MCU: block(3, 2, 5) is number
    // (2 * 8 + 3) * 6 + 5 = 119.
    return blocks_[(row * kColumns + column) * 6 + i].values;
  }

  bool feed_rows(JEInfo* je) {
    for (uint32_t row = 0, done = 0; row < kRows; ++row) {
      // Rows go alternately through two entry points, which must therefore share their state and
      // continue each other's bit stream.
      const auto call = row % 2 ? __zem_jpeg_enc_entroy_encoder : __KelvarJpegEncEntroyEncoder;
      if (!call(je, list(kColumns, [&](int n, int i) { return block(n, row, i); }).data(), &done))
        return false;
      // Progress is counted in sample rows, 16 for each MCU row, and not in MCUs.
      EXPECT_EQ(done, 16 * (row + 1));
    }
    return true;
  }

  // The order is fixed: start column mode, feed each column from left to right, then finish it
  // before the record itself is finished. A failure at any step stops the feeding.
  bool feed_columns(JEInfo* je) {
    if (!__zem_jpeg_enc_col_encoder_init(je)) return false;
    for (uint32_t column = 0, done = 0; column < kColumns; ++column) {
      const auto blocks = list(kRows, [&](int n, int i) { return block(column, n, i); });
      if (!__zem_jpeg_enc_col_entroy_encoder(je, blocks.data(), &done)) return false;
      EXPECT_EQ(done, 16 * (column + 1));
    }
    return __zem_jpeg_enc_col_encoder_finish(je);
  }

 private:
  struct alignas(16) Block {
    int16_t values[64];
  };

  static std::vector<int16_t*> list(int mcus, std::function<int16_t*(int, int)> block_of) {
    // Each MCU takes XJPEG_MAX_BLOCKS_IN_MCU places in the list although 4:2:0 fills only six. The
    // others stay null, so the encoder must not touch them.
    std::vector<int16_t*> blocks(mcus * XJPEG_MAX_BLOCKS_IN_MCU);
    for (int n = 0; n < mcus * 6; ++n)
      blocks[n / 6 * XJPEG_MAX_BLOCKS_IN_MCU + n % 6] = block_of(n / 6, n % 6);
    return blocks;
  }

  // An int does not convert to a Block, so the braces give a count: 8 * 11 * 6 = 528 blocks.
  std::vector<Block> blocks_{kColumns * kRows * 6};
};

Bytes encode_rows(Coefficients& coefficients, const EncTableSet* set) {
  const RawInfo raw = describe();
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, set);
  EXPECT_TRUE(coefficients.feed_rows(je));
  return finish(je);
}

// The 16 rows from `top` on, in the layout of a strip.
Bytes strip_of(const RawInfo& raw, int top) {
  // The frame and the strip have equal widths and so equal strides, which lets whole rows be
  // copied at once.
  const PlaneLayout frame = plane_layout(XJPEG_I420, {raw.width, raw.height});
  const PlaneLayout strip = plane_layout(XJPEG_I420, {raw.width, 16});
  Bytes bytes(strip.bytes());
  for (int i = 0; i < 3; ++i) {
    const Plane& plane = frame.planes[i];
    const uint32_t first = i ? top / 2 : top;
    // The last strip is short. In a picture of 37 rows, the strip at row 32 gets 5 luma rows and 3
    // rows of each chroma plane, and the rest stays zero. The encoder has to repeat the last real
    // row and not read those zeros.
    std::copy_n(raw.pixels + plane.offset + first * plane.stride,
                std::min(strip.planes[i].rows, plane.rows - first) * plane.stride,
                bytes.data() + strip.planes[i].offset);
  }
  return bytes;
}

TEST(EncoderMcu, StripsGiveTheBytesOfTheWholePicture) {
  const Input input(XJPEG_I420, {101, 37});
  const Bytes expected = encode(input.raw);
  const RawInfo raw = describe({101, 37});
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, nullptr);
  uint8_t* so_far;
  uint32_t size, row = 0;
  zem_jpeg_enc_mcu__get_encdata(je, &so_far, &size);
  // The header is already in the buffer before the first strip arrives.
  EXPECT_EQ(size, 629u);
  while (row < 37) {
    const auto call = row ? zem_jpeg_enc_muc_process : zem_jpeg_enc_col_muc_process;
    // The call advances `row` itself, and that ends the loop. The first strip goes through one
    // entry point and the later ones through the other.
    ASSERT_TRUE(call(je, GuardedBuffer(strip_of(input.raw, row)).data(), &row));
    // The pointer is fetched again after each strip because the buffer may have moved while
    // growing. What it holds must already be the final bytes.
    zem_jpeg_enc_mcu__get_encdata(je, &so_far, &size);
    EXPECT_TRUE(std::equal(so_far, so_far + size, expected.begin()));
  }
  EXPECT_GE(size, expected.size() - 4);  // all but the last bits and EOI
  // One strip too many is refused, and the refusal must not spoil the finished picture.
  EXPECT_FALSE(zem_jpeg_enc_muc_process(je, input.raw.pixels, &row));
  EXPECT_EQ(finish(je), expected);
}

TEST(EncoderMcu, AStripIsNeverReadBeyondItsPlanes) {
  // This is exactly one I420 strip at a width of 32: 512 luma bytes and two chroma planes of 128.
  // The other accepted formats need only eight rows, at most 512 bytes, and the remaining formats
  // must be refused.
  const GuardedBuffer strip(24 * 32);
  for (const PixelFormat format : kInputFormats) {
    const RawInfo raw = describe({32, 32}, format);
    JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, nullptr);
    EXPECT_EQ(zem_jpeg_enc_muc_process(je, strip.data(), nullptr),
              format == XJPEG_I420 || format == XJPEG_I422 || format == XJPEG_GRAY8 ||
                  format == XJPEG_YUYV)
        << format;
    finish(je);
  }
}

TEST(EncoderMcu, AnRgbRecordTakesItsRowsFromThePicture) {
  const Input input(XJPEG_RGB888, {20, 30});
  // This record carries the picture's own pixels, so the strip pointer can be null. The loop below
  // runs until the call reports that no rows are left.
  JEInfo* je = zem_jpeg_enc_mcu_init(&input.raw, &kMemory, &kOption, nullptr);
  while (zem_jpeg_enc_muc_process(je, nullptr, nullptr)) continue;
  EXPECT_EQ(finish(je), encode(input.raw));
}

TEST(EncoderMcu, AYuyvRecordTakesEightRowsOfItsOwnFormat) {
  const Input input(XJPEG_YUYV, {20, 30});
  const RawInfo raw = describe({20, 30}, XJPEG_YUYV);
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, nullptr);
  for (uint32_t row = 0; row < 30;) {
    // A row takes 20 * 2 = 40 bytes and each call moves on by eight rows. The last call starts at
    // row 24 and finds only six, so it must not read the other two.
    ASSERT_TRUE(zem_jpeg_enc_muc_process(je, input.raw.pixels + 40 * row, &row));
  }
  EXPECT_EQ(finish(je), encode(input.raw));

  const EncTableSet as_420 = table_set(0);
  je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, &as_420);
  // The table set asks for 4:2:0, which a YUYV strip of eight rows cannot supply. The record is
  // created all the same, and the refusal comes with the first strip.
  EXPECT_FALSE(zem_jpeg_enc_muc_process(je, input.raw.pixels, nullptr));
  finish(je);
}

TEST(EncoderMcu, RestartMarkersAgreeWithTheHeaderForEveryTableSet) {
  Coefficients coefficients;
  const EncTableSet without = table_set(0), with = table_set(1);
  // Pairs each table set with the restart interval its header must announce: 4 MCUs by default,
  // which is half a row, no segment at all without restarts, and 8 MCUs for one restart per row.
  const std::pair<const EncTableSet*, std::vector<Bytes>> cases[] = {
      {nullptr, {{0, 4}}}, {&without, {}}, {&with, {{0, kColumns}}}};
  for (const auto& [set, intervals] : cases) {
    const Bytes jpeg = encode_rows(coefficients, set);
    EXPECT_EQ(segments(jpeg, 0xDD), intervals);
    EXPECT_EQ(segments(jpeg, 0xDB).size(), set ? 3u : 2u);
    const Bytes reference = sound_transcode(jpeg, false);
    // Compares from the end backwards and leaves out the first 800 bytes, since the two headers
    // need not be laid out alike.
    EXPECT_TRUE(std::equal(jpeg.rbegin(), jpeg.rend() - 800, reference.rbegin()));
  }
}

TEST(EncoderMcu, ColumnsGiveTheBytesOfRowsWhateverTheHeaderAnnounced) {
  Coefficients coefficients;
  const EncTableSet without = table_set(0), with = table_set(1);
  const Bytes expected = encode_rows(coefficients, &with);
  const RawInfo raw = describe();
  // Both sets must give the bytes of the one with restarts. Column mode thus ends every MCU row
  // with a restart, and a header that announced none has to be brought into line.
  for (const EncTableSet* set : {&with, &without}) {
    const TempFile file;
    const SinkDesc sink{XJPEG_SINK_FILE, std::fopen(file.path(), "wb"), nullptr, 0};
    JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &sink, &kOption, set);
    EXPECT_TRUE(coefficients.feed_columns(je));
    uint32_t size = 0;
    // With a file sink there is no buffer to hand back, so the pointer may be null, but the size
    // is still reported.
    zem_jpeg_enc_mcu_finish(je, nullptr, &size);
    // The handle still belongs to the test here. It has to be closed before the file is read, or
    // buffered bytes could be missing.
    std::fclose(sink.file);
    EXPECT_EQ(file.bytes(), expected);
    EXPECT_EQ(size, expected.size());
  }
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, nullptr);
  EXPECT_TRUE(coefficients.feed_columns(je));
  const Reference decoded = reference_decode(finish(je));
  EXPECT_EQ(decoded.warnings, 0);
  // By default the row encoder restarts every 4 MCUs, while column mode restarts once per row. The
  // bytes therefore differ and only the decoded pixels can be compared.
  EXPECT_EQ(decoded.pixels, reference_decode(encode_rows(coefficients, nullptr)).pixels);
}

TEST(EncoderMcu, ColumnModeSurvivesAnyFailedAllocation) {
  Coefficients coefficients;
  const EncTableSet set = table_set(1);
  const Bytes expected = encode_rows(coefficients, &set);
  const RawInfo raw = describe();
  const auto attempt = [&](const InjectedFault&) {
    // A failed start gives null, which is passed on unchecked, so both feeding and finishing must
    // accept a null record.
    JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, &set);
    const bool fed = coefficients.feed_columns(je);
    const Bytes jpeg = finish(je);
    EXPECT_TRUE(!fed || jpeg.empty() || jpeg == expected);
  };
  for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);
}

TEST(EncoderMcu, ACoefficientWithoutACodeFailsTheEncode) {
  Coefficients coefficients;
  // A magnitude of 1024 needs 11 bits, while the baseline AC codes end at 10. It is the last
  // coefficient of a block in the middle of the picture, so the failure comes after much has been
  // coded and must still leave no output.
  coefficients.block(3, 2, 5)[63] = -1024;
  const RawInfo raw = describe();
  for (const auto feed : {&Coefficients::feed_rows, &Coefficients::feed_columns}) {
    JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, nullptr);
    EXPECT_FALSE((coefficients.*feed)(je));
    EXPECT_EQ(finish(je), Bytes{});
  }
}

TEST(EncoderMcu, ASingleComponentBringsItsOwnTableAndIsNotSubsampled) {
  EncTableSet set = table_set(0);
  // The first component keeps its factors of 2 by 2, but with a single component they must be
  // ignored: eight rows then make a full strip.
  set.component_count = 1;
  const RawInfo raw = describe({24, 8});
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, &set);
  EXPECT_TRUE(zem_jpeg_enc_muc_process(je, GuardedBuffer(24 * 8, 200).data(), nullptr));
  EXPECT_EQ(reference_decode(finish(je), {ReferenceOutput::kGray}).pixels, Bytes(24 * 8, 200));
}

TEST(EncoderMcu, RefusesBadTableSetsAndSinks) {
  // Each entry breaks one rule. Two tables are too few because a component refers to table 2, and
  // three components of 2 by 2 would put 12 blocks in an MCU, where the standard allows 10.
  const std::function<void(EncTableSet&)> spoilers[] = {
      [](EncTableSet& set) { set.component_count = 0; },
      [](EncTableSet& set) { set.component_count = 2; },
      [](EncTableSet& set) { set.component_count = 4; },
      [](EncTableSet& set) { set.table_count = 0; },
      [](EncTableSet& set) { set.table_count = 2; },
      [](EncTableSet& set) { set.table_count = 5; },
      [](EncTableSet& set) { set.components[1].h_samp = 0; },
      [](EncTableSet& set) { set.components[0].v_samp = 3; },
      [](EncTableSet& set) { set.components[1] = set.components[2] = set.components[0]; },
  };
  const RawInfo raw = describe();
  for (const auto& spoil : spoilers) {
    EncTableSet set = table_set(1);
    spoil(set);
    EXPECT_EQ(zem_jpeg_enc_mcu_init(&raw, &kMemory, &kOption, &set), nullptr);
  }
  for (const EncSinkType type : {XJPEG_SINK_STREAM, XJPEG_SINK_FILE}) {
    // A stream without a function or a file without a handle has to be refused at the start,
    // before there is anything to write.
    const SinkDesc sink{type, nullptr, nullptr, 0};
    EXPECT_EQ(zem_jpeg_enc_mcu_init(&raw, &sink, &kOption, nullptr), nullptr);
  }
  const RawInfo in_scans = progressive(raw);
  EXPECT_EQ(zem_jpeg_enc_mcu_init(&in_scans, &kMemory, &kOption, nullptr), nullptr);
}

}  // namespace
}  // namespace xjpeg::testing
