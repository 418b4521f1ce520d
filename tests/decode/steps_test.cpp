// The exported steps that no entry point takes, run on a real pass in place of the usual ones.
#include <gtest/gtest.h>

#include "decode/expected.h"
#include "decoder/control/decode_image.h"
#include "decoder/control/region/region_child.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/rows/dc_pool.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/rows/partial_rows.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/progressive.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "decoder/output/idct.h"
#include "support/jpeg_surgery.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Sets a pass up as a decode does, and leaves its rows to `run`.
std::optional<Bytes> decode_with(const Record& record, Size size,
                                 const std::function<bool(JpegInfo&)>& run) {
  return record.into(size, [&](uint8_t* out) {
    // The pass is given a pointer into input, so input is declared first and outlives it.
    const Owned<DecodeInput> input = open_image(*record.get());
    DecodeParam param{.out = out, .out_width = size.width, .out_height = size.height};
    const JpegInfoPtr ji(DORVJ_Initialize(record.get(), &input->reader, &param));
    return ji && keep_all_scans(*ji) && run(*ji);
  });
}

// The decoder is a template argument, so neither lambda captures anything and both convert to
// plain function pointers. It also gives each decoder a function of its own, as the table of cases
// below needs.
template <IMcuRowDecoder* kDecode>
bool rows_by(JpegInfo& ji) {
  const auto controller = [](JpegInfo* pass, uint8_t**, uint32_t* counter, uint32_t avail) {
    return process_strip(
        *pass,
        [](JpegInfo* p, SampleRows* lists) { return finish_imcu_row(*p, kDecode(p, lists)); },
        counter, avail);
  };
  return drive_rows(ji, controller) != DecodeStatus::kError;
}

DecodeStatus partial_eighth(JpegInfo* ji, SampleRows* lists) {
  return run_generic(DORVJ_PartialDecodeSingleiMcuResize8to1, ji, lists, DORVJ_DecodeMcu_8to1);
}

TEST(Steps, TheNamedEighthDecodersGiveTheUsualPicture) {
  const std::pair<Sampling, bool (*)(JpegInfo&)> cases[] = {
      {k420, rows_by<DORVJ_DecodeSingleiMcuResize8to1_YUV420>},
      {k422, rows_by<DORVJ_DecodeSingleiMcuResize8to1_YUV422H2V1>},
      {k444, rows_by<DORVJ_DecodeSingleiMcuResize8to1_YUV444>},
      {k440, rows_by<partial_eighth>}};
  for (const auto& [sampling, run] : cases) {
    const Record record(make_jpeg({.sampling = sampling}));
    // A failed pass gives an empty optional, which never equals a picture, so it fails here too.
    EXPECT_TRUE(decode_with(record, {8, 6}, run) == record.decode({8, 6}).value());
  }
}

TEST(Steps, ARectanglePoolsBelowAnEighthAsTheWholePictureDoes) {
  Record record(make_jpeg({.width = 160, .height = 96, .sampling = k440}));
  TOVEKDORV_SetDecMode(record.get(), XJPEG_MODE_SMALLER);
  // 160 x 96 at 20 x 12 is an eighth, yet the test is about the scale below it. If the pass chose
  // another scale, run would return false and value() would throw on the empty result.
  const auto run = [](JpegInfo& ji) {
    return ji.geometry.scale.scale_code == kSixteenthScale &&
           drive_rows(ji, DORVJ_ProcessData_resize) != DecodeStatus::kError;
  };
  const Bytes whole = decode_with(record, {20, 12}, run).value();
  const Rect rect{7, 5, 9, 6};
  record.select(rect);
  Bytes part = decode_with(record, {20, 12}, run).value();
  // The rectangle's rows are expected packed at the front of the buffer, so the rest is cut off
  // before the comparison.
  part.resize(buffer_bytes(XJPEG_RGBA8888, rect.size()));
  EXPECT_TRUE(part == crop(whole, 20, 4, rect));
}

// Stands in for a row decoder once the scans are read: it reads no entropy data, but turns the
// coefficients already in the first block into samples.
DecodeStatus transform_first_block(JpegInfo* ji, SampleRows* lists) {
  const BlockTransform& luma = ji->main_buffer.transform[0];
  luma.idct(luma.range_limit, luma.multipliers, ji->imcu.mcu_blocks.data(), lists[0], 0);
  return DecodeStatus::kRowDone;
}

// A frame of one block has one MCU in each scan.
TEST(Steps, TheCombinedProgressiveDecodersTakeEveryScan) {
  const Record record(
      make_jpeg({.width = 8, .height = 8, .color = FixtureColor::kGray, .progressive = true}),
      XJPEG_GRAY8);
  const auto run = [](JpegInfo& ji) {
    EXPECT_EQ(DORVJ_GetCurrentSnapshotNumber(&ji), 6u);
    // Block and mask are not cleared between scans, because a refining scan builds on the
    // coefficients that earlier scans left.
    Block* block = ji.imcu.mcu_blocks.data();
    CoefficientMask nonzero = 0;
    ji.imcu.nonzero = &nonzero;
    for_each_scan(ji, [&] {
      // In progressive JPEG the first scan of a coefficient has zero for its previous bit position
      // and a refining scan has not, which picks the decoder.
      return (ji.scan.header.Ah ? DORVJ_ProgDecodeMcuRefine : DORVJ_ProgDecodeMcu)(&ji, &block);
    });
    return rows_by<transform_first_block>(ji);
  };
  EXPECT_TRUE(decode_with(record, {8, 8}, run) == record.decode({8, 8}).value());
}

TEST(Steps, ARegionChildsTeardownSparesItsOwner) {
  const Record record(make_jpeg(), XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  const Bytes before = record.decode({64, 48}).value();
  DecodeParam param;
  const JpegInfoPtr child(DORVJ_GetJpegRegionInfo(record.get(), nullptr, &param));
  ASSERT_TRUE(child);
  // get() leaves ownership with child, so the pointer's own deleter still runs on this object when
  // the test ends.
  DORVJ_RegionDeleteDecoderInfo(child.get());
  EXPECT_TRUE(record.decode({64, 48}) == before);
}

// The data bytes, with stuffing undone, from `begin` up to `end`.
int data_bytes(const Bytes& jpeg, size_t begin, size_t end) {
  int count = 0;
  // A byte after 0xFF is not counted: 12 FF 00 34 gives 3. The check against begin keeps the byte
  // before the range out of it.
  for (size_t at = begin; at < end; ++at) count += !(at > begin && jpeg[at - 1] == 0xFF);
  return count;
}

// Asked for a number of bits, the reader says whether the input had them; but a marker that ends
// the data lets zeros stand in for any number.
TEST(Steps, ReadingBitsSaysWhetherTheInputHadThem) {
  constexpr int kPerCall = kRefilledBits / 8;  // bytes into an empty register
  const Bytes jpeg = make_jpeg({.color = FixtureColor::kGray});
  const size_t data = segment_end(jpeg, find_markers(jpeg, 0xDA)[0]);
  // The cut moves on until it neither parts an 0xFF from its stuffed zero nor falls on a whole
  // number of calls, so the last call always finds a partly filled input.
  size_t cut = data + 40;
  while (jpeg[cut - 1] == 0xFF || data_bytes(jpeg, data, cut) % kPerCall == 0) ++cut;
  const int bytes = data_bytes(jpeg, data, cut);
  const int last_bits = 8 * (bytes % kPerCall);
  for (const bool marker : {false, true}) {
    const Bytes file = truncated(jpeg, cut) + (marker ? Bytes{0xFF, 0xD9} : Bytes{});
    for (const int wanted : {last_bits, last_bits + 1}) {
      const auto read = [&](JpegInfo& ji) {
        BitReadState* bits = &ji.entropy.bits;
        // If a call took 7 bytes, 45 bytes would need six calls for 42 of them and leave 3, so the
        // last call would ask for 24 or 25 bits.
        for (int left = bytes; left > kPerCall; left -= kPerCall) {
          EXPECT_EQ(DORVJ_ReadBits(bits, 0, 0, kRefilledBits), 1);
        }
        // Only one of the four cases fails: one bit too many with no marker after the data.
        EXPECT_EQ(DORVJ_ReadBits(bits, 0, 0, wanted), marker || wanted == last_bits)
            << "marker " << marker << ", " << wanted << " bits of " << last_bits;
        return true;
      };
      ASSERT_TRUE(decode_with(Record(file, XJPEG_GRAY8), {64, 48}, read));
    }
  }
}

TEST(Steps, SmallHelpers) {
  EXPECT_EQ(DORVJ_GetDctMethod2to1(), idct_for_size({4, 4}));
  EXPECT_EQ(DORVJ_GetDctMethod4to1(), idct_for_size({2, 2}));
  EXPECT_EQ(DORVJ_GetDctMethod8to1(), idct_for_size({1, 1}));
  EXPECT_EQ(DORVJ_GetDctMethod8to3(), nullptr);
  EXPECT_EQ(DORVJ_GetDctMethodIndex(DORVJ_GetDctMethodIndexFirst() + 3), 3);
  EXPECT_EQ(DORVJ_GetDctMethodIndex(9), 6);
  EXPECT_EQ(DORVJ_GetGCD(-12, 18), 6);
  EXPECT_EQ(DORVJ_GetGCD(12, -18), 6);
  EXPECT_EQ(SetMidPoint(7), 7u);
  // The logarithm is rounded down, so 3 gives 1. Zero and all ones are special: they give -1 and
  // 0.
  for (const auto& [n, log] : {std::pair<uint32_t, int>{0, -1},
                               {1, 0},
                               {3, 1},
                               {64, 6},
                               {0xFFFFFFFF, 0},
                               {0x80000000, 31}}) {
    EXPECT_EQ(DORVJ_LOGN(n), log) << n;
  }
}

}  // namespace
}  // namespace xjpeg::testing
