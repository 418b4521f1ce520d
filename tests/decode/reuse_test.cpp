// One record through many kinds of decode: none may be misled by what another has left in it.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/control/region/map_build.h"
#include "decoder/frontend/dec_record.h"
#include "support/decoding.h"
#include "support/guarded_buffer.h"

namespace xjpeg::testing {
namespace {

constexpr Size kSize{160, 96};
constexpr Size kQuarter{40, 24};
// Ends before column 121 and row 59, so none of its four edges lies on a multiple of 8 and the
// tile has to be cut inside blocks.
constexpr Rect kTile{21, 9, 100, 50};
constexpr Rect kTall{16, 8, 120, 80};  // high enough to be split over threads

// Runs the second step alone, on whatever state the record holds. It succeeds if a first step with
// the same sample size, 4, is pending; 160x96 divided by 4 gives kQuarter.
std::optional<Bytes> second_step(const Record& record) {
  return record.into(kQuarter,
                     [&](uint8_t* out) { return TOVEKDORV_SkiaDecodeJPEG(record.get(), out, 4); });
}

// The reference pictures come from fresh records, so nothing left in the shared one can spoil
// them. A failed ASSERT leaves just this function; the caller goes on to the next input.
void decode_in_any_order(const Bytes& jpeg, InputKind kind, Random& random) {
  const Bytes whole = Record(jpeg).decode(kSize).value();
  const Bytes quarter = Record(jpeg).decode(kQuarter).value();
  const Record record(jpeg, XJPEG_RGBA8888, 0, kind);
  // Models the state in the record: true from a first step until a second step or a successful map
  // scan. Cases 0 to 2 leave it alone, so one-call decodes and tiles in between must not use up
  // the pending step.
  bool awaits_second_step = false;
  for (int step = 0; step < 30; ++step) {
    switch (random.between(0, 6)) {
      case 0:
        ASSERT_TRUE(record.decode(kSize) == whole);
        break;
      case 1:
        ASSERT_TRUE(record.decode(kQuarter) == quarter);
        break;
      case 2:  // tiles come from a map only
        ASSERT_TRUE(record.decode_region(kSize, kTile, 1) ==
                    (has_region_map(*record.get())
                         ? std::optional(crop(whole, kSize.width, 4, kTile))
                         : std::nullopt));
        break;
      case 3:
        // The option is on for the scan alone; later decodes run with options 0 though a map may
        // now exist. A scan that fails leaves a pending first step as it was.
        TOVEKDORV_SetDecOption(record.get(), XJPEG_OPTION_REGION_MAP);
        if (TOVEKDORV_ScanHuffmanInfo(record.get())) awaits_second_step = false;
        TOVEKDORV_SetDecOption(record.get(), 0);
        break;
      case 4:
        ASSERT_EQ(TOVEKDORV_SkiaInitializeJPEG(record.get(), 4), 1);
        awaits_second_step = true;
        break;
      default:
        // Without a pending first step the call has to fail. Either way nothing is pending
        // afterwards, so two of these in a row check that a first step serves once.
        ASSERT_TRUE(awaits_second_step ? second_step(record) == quarter : !second_step(record));
        awaits_second_step = false;
    }
  }
}

TEST(Reuse, DecodesOfEveryKindMayFollowEachOther) {
  const JpegOptions variants[] = {
      {.restart_interval = 3}, {.scans = scan_per_component_script(3)}, {.progressive = true}};
  // One generator runs through all nine pairs of variant and input, so they continue one random
  // sequence instead of repeating the same steps.
  Random random;
  for (JpegOptions options : variants) {
    options.quality = 100;  // longer than an input window
    const Bytes jpeg = make_jpeg(make_photo(kSize.width, kSize.height), options);
    for (const InputKind kind : {InputKind::kMemory, InputKind::kPath, InputKind::kStream}) {
      SCOPED_TRACE(::testing::Message() << jpeg.size() << " bytes, input " << int(kind));
      decode_in_any_order(jpeg, kind, random);
    }
  }
}

TEST(Reuse, AChildNeverFreesTheStateThatItsParentKeeps) {
  const Record parent(make_jpeg(make_photo(kSize.width, kSize.height), {}), XJPEG_RGBA8888,
                      XJPEG_OPTION_REGION_MAP);
  const auto make_child = [&] {
    return DecInfoPtr(TOVEKDORV_CreateRegionDecoderInstance(parent.get(), 0, 0, 8, 8, 1));
  };
  const Bytes whole = parent.decode(kSize).value();
  EXPECT_EQ(TOVEKDORV_DestroyJpegInfo(make_child().get()), 1u);
  const DecInfoPtr child = make_child();
  EXPECT_EQ(TOVEKDORV_SkiaInitializeJPEG(child.get(), 4), 1);
  TOVEKDORV_DestroyJpegInfo(child.get());
  EXPECT_TRUE(parent.decode(kSize) == whole);

  ASSERT_EQ(TOVEKDORV_SkiaInitializeJPEG(parent.get(), 4), 1);
  Bytes out(whole.size());
  // The pending first step belongs to the parent: a child's second step returns 0 and must leave
  // it for the parent's own call below.
  EXPECT_EQ(TOVEKDORV_SkiaDecodeJPEG(make_child().get(), out.data(), 4), 0);
  EXPECT_TRUE(second_step(parent));
}

// A child decodes from the map that its parent keeps. Once the parent lets go of it, the child has
// nothing to decode from, not even a new map that the parent builds in its place.
TEST(Reuse, AChildOfAMapThatIsGoneFails) {
  using TileDecode = int32_t (*)(DecInfo*, uint8_t*);
  const TileDecode decodes[] = {
      [](DecInfo* child, uint8_t* out) {
        return TOVEKDORV_DecodeRegionBase(child, out, kSize.width, kSize.height);
      },
      [](DecInfo* child, uint8_t* out) {
        return TOVEKDORV_PDecodeRegionBase(child, out, kSize.width, kSize.height, kTall.x, kTall.y,
                                           kTall.width, kTall.height, 1);
      }};
  const Bytes jpeg = make_jpeg(make_photo(kSize.width, kSize.height), {});
  const Bytes expected = crop(Record(jpeg).decode(kSize).value(), kSize.width, 4, kTall);
  const Record parent(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  // Declared after the parent and therefore released before it.
  std::vector<DecInfoPtr> siblings;  // they leave the second orphan no slot in its parent
  for (const TileDecode decode : decodes) {
    const auto tile = [&](DecInfo* child) {
      const GuardedBuffer out(expected.size());
      return decode(child, out.data()) == 1 ? std::optional(out.bytes()) : std::nullopt;
    };
    ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(parent.get()));
    const auto make_child = [&] {
      return DecInfoPtr(TOVEKDORV_CreateRegionDecoderInstance(parent.get(), kTall.x, kTall.y,
                                                              kTall.width, kTall.height, 1));
    };
    const DecInfoPtr orphan = make_child();
    EXPECT_TRUE(tile(make_child().get()) == expected);
    TOVEKDORV_DestroyJpegInfo(parent.get());
    EXPECT_EQ(orphan->kept_jpeg_info, nullptr);
    EXPECT_FALSE(tile(orphan.get()));
    // The new map describes the same picture, so an orphan that picked it up would yield the right
    // pixels; a failure is demanded all the same.
    ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(parent.get()));
    EXPECT_FALSE(tile(orphan.get()));
    EXPECT_EQ(TOVEKDORV_DestroyJpegInfo(orphan.get()), 1u);
    EXPECT_TRUE(tile(make_child().get()) == expected);
    TOVEKDORV_DestroyJpegInfo(parent.get());
    while (siblings.size() < XJPEG_MAX_CHILDREN) siblings.push_back(make_child());
  }
}

}  // namespace
}  // namespace xjpeg::testing
