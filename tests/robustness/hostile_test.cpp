// Files that are cut short, or made to cost much more than they weigh. Nothing here is timed: a
// decoder that is slow on them takes minutes, and meets CTest's timeout.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoder/control/setup/geometry.h"
#include "decoder/frontend/markers.h"
#include "platform/arithmetic.h"
#include "robustness/operations.h"
#include "support/fault_injection.h"
#include "support/heap.h"
#include "support/jpeg_surgery.h"
#include "support/reference_decoder.h"
#include "support/segment_builder.h"
#include "support/sparse_buffer.h"

namespace xjpeg::testing {
namespace {

using namespace marker;

Bytes repeated(const Bytes& part, size_t count) {
  Bytes all;
  while (count--) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes inserted(Bytes jpeg, size_t offset, const Bytes& part) {
  jpeg.insert(jpeg.begin() + offset, part.begin(), part.end());
  return jpeg;
}

// The offset of the marker that ends the entropy-coded data from `offset` on.
size_t data_end(const Bytes& jpeg, size_t offset) {
  const auto end =
      std::adjacent_find(jpeg.begin() + offset, jpeg.end(), [](uint8_t first, uint8_t code) {
        return first == kPrefix && code != 0 && (code < kRst0 || code > kRst7);
      });
  return end - jpeg.begin();
}

class CutFile : public ::testing::TestWithParam<Reading> {};

TEST_P(CutFile, GivesTheSameFromMemoryAndFromAStream) {
  constexpr Size kSize{32, 28};
  for (const bool progressive : {false, true}) {
    const Bytes whole = make_jpeg({.width = kSize.width,
                                   .height = kSize.height,
                                   .sampling = k420,
                                   .quality = 50,
                                   .optimize = true,
                                   .restart_interval = progressive ? 0 : 3,
                                   .progressive = progressive});
    const Holdings before = holdings();
    for (size_t length = 1; length < whole.size(); ++length) {
      const Bytes jpeg = truncated(whole, length);
      ASSERT_TRUE(GetParam().run({jpeg, kSize}) ==
                  GetParam().run({jpeg, kSize, InputKind::kStream}))
          << length << " bytes, progressive " << progressive;
    }
    EXPECT_TRUE(holdings() == before);
  }
}

INSTANTIATE_TEST_SUITE_P(, CutFile, ::testing::ValuesIn(readings()));

// A decode tolerates a file that ends within its last rows. Counted in rows of the output, that
// would let 1/8 accept a file cut anywhere below its first eight rows.
TEST(CutShort, GetsTheVerdictOfTheFullSizeAtEverySize) {
  constexpr Size kSize{150, 103};
  constexpr int kStep = 5;
  for (const Sampling sampling : {k420, k444}) {
    const Bytes whole =
        make_jpeg({.width = kSize.width, .height = kSize.height, .sampling = sampling});
    int accepted = 0;
    for (size_t length = find_markers(whole, kSos)[0]; length < whole.size(); length += kStep) {
      const Bytes jpeg = truncated(whole, length);
      const bool full = Record(jpeg).decode(kSize).has_value();
      accepted += full;
      for (const int sample_size : {2, 4, 8}) {
        ASSERT_EQ(Record(jpeg).decode(sampled_size(kSize, sample_size)).has_value(), full)
            << length << " bytes at 1/" << sample_size;
      }
      DecInfo* exif = getExif(jpeg.data(), static_cast<int>(jpeg.size()));
      EXPECT_EQ(exif != nullptr, full) << length << " bytes";
      destroyExif(exif);
    }
    EXPECT_GT(accepted, 0);
  }
}

// One scan after the other, from the last, loses two thirds of its data.
TEST(CutScan, GivesTheReferencesPictureWholeAndInARegion) {
  constexpr Size kSize{48, 96};
  constexpr Rect kLower{20, 50, 28, 46};
  for (const SampleFile& file : sample_files(kSize, 90)) {
    Bytes jpeg = without_segments(file.jpeg, kApp1);
    const std::vector<size_t> scans = find_markers(jpeg, kSos);
    for (auto scan = scans.rbegin(); scan != scans.rend(); ++scan) {
      const size_t start = segment_end(jpeg, *scan);
      const auto data = jpeg.begin() + start;
      const auto end = jpeg.begin() + data_end(jpeg, start);
      jpeg.erase(data + (end - data) / 3, end);
      const Bytes expected = reference_decode(jpeg).pixels;
      EXPECT_TRUE(Record(jpeg).decode(kSize) == expected) << file.name;
      const Record mapped(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
      ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(mapped.get()));
      EXPECT_TRUE(mapped.decode_region(kSize, kLower, 1) == crop(expected, kSize.width, 4, kLower))
          << file.name;
    }
  }
}

// Megabytes of what a decoder passes over. Going back to the start for each piece, or keeping the
// pieces, would show.
TEST(Flood, OfMarkersChangesNoPicture) {
  constexpr Size kSize{32, 32};
  constexpr size_t kFloodBytes = 1 << 20;
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.width = 32, .height = 32, .progressive = progressive});
    const auto first_segment = [&](uint8_t code) {
      const size_t at = find_markers(jpeg, code).front();
      return Bytes(&jpeg[at], &jpeg[segment_end(jpeg, at)]);
    };
    const Bytes pieces[] = {{kPrefix},
                            {kPrefix, kRst0},
                            {kPrefix, kCom, 0, 2},
                            {kPrefix, kDri, 0, 4, 0, 0},
                            bytes_of("\xFF\xE1\0\x08"
                                     "Exif\0\0"),
                            first_segment(kApp0),
                            first_segment(kDqt),
                            first_segment(kDht)};
    const Outcome plain = Record(jpeg).decode(kSize);
    for (const Bytes& piece : pieces) {
      const Bytes flood = repeated(piece, kFloodBytes / piece.size());
      const Bytes flooded = inserted(jpeg, find_markers(jpeg, kSos).back(), flood);
      const Record record(flooded, XJPEG_RGBA8888,
                          XJPEG_OPTION_THUMBNAIL | XJPEG_OPTION_EXIF_ORIENTATION, InputKind::kPath);
      const size_t peak =
          peak_heap_of(*record.get(), [&] { EXPECT_TRUE(record.decode(kSize) == plain); });
      EXPECT_LT(peak, kFloodBytes / 2) << ::testing::PrintToString(piece);
    }
  }
}

// A wide, short picture stretched into a tall, narrow one takes each source row for thousands of
// output rows. Adding its whole width up again for each of them would take minutes.
TEST(Stretch, OfAWideRowIntoManyCostsItsOutput) {
  constexpr Size kWide{40000, 8};
  constexpr int kBytes = 4;
  const Bytes jpeg =
      make_jpeg({.width = kWide.width, .height = kWide.height, .color = FixtureColor::kGray});
  const Size tall = kWide.transposed();
  const auto upright = Record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_STRETCH).decode(tall);
  const auto turned =
      Record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_STRETCH | XJPEG_ROTATE_90).decode(kWide);
  ASSERT_TRUE(upright && turned);
  for (int y = 0; y < tall.height; ++y) {
    for (int x = 0; x < tall.width; ++x) {
      const size_t from = (size_t{1} * y * tall.width + x) * kBytes;
      const size_t to = (size_t{1} * x * kWide.width + kWide.width - 1 - y) * kBytes;
      ASSERT_TRUE(
          std::equal(upright->data() + from, upright->data() + from + kBytes, turned->data() + to))
          << x << ", " << y;
    }
  }
}

// Progressive, with more scans than are kept and an odd restart interval, so that the region map
// would take an entry at every MCU.
ScanScript many_refinements() {
  ScanScript scans = {{{0, 1, 2}, 0, 0, 0, 0}};
  constexpr int kBands[][3] = {{0, 1, 5}, {0, 6, 63}, {1, 1, 63}, {2, 1, 63}};
  constexpr int kLowestBit = 10;
  for (const auto& [component, ss, se] : kBands) {
    scans.push_back({{component}, ss, se, 0, kLowestBit});
    for (int bit = kLowestBit - 1; bit >= 0; --bit)
      scans.push_back({{component}, ss, se, bit + 1, bit});
  }
  return scans;
}

int64_t mcus_in_scan(const Bytes& jpeg, size_t sos, int side, Sampling sampling) {
  const int64_t h_max = sampling[0].h, v_max = sampling[0].v;
  if (jpeg[sos + 4] > 1) return divide_up(side, 8 * h_max) * divide_up(side, 8 * v_max);
  const SamplingFactors factors = sampling[jpeg[sos + 5] - 1];
  return divide_up(divide_up(side * factors.h, h_max), 8) *
         divide_up(divide_up(side * factors.v, v_max), 8);
}

// A small file whose frame is made `side` pixels square. The DC scan keeps its data, for the top
// left corner, and every other scan has restart markers alone, two bytes for 65535 MCUs.
Bytes restart_flood(Sampling sampling, int side) {
  constexpr int kInterval = 65535;
  const Bytes jpeg = [&] {
    Bytes small = make_jpeg({.width = 256,
                             .height = 256,
                             .sampling = sampling,
                             .restart_interval = kInterval,
                             .scans = many_refinements()});
    std::ranges::copy(number(side, 2) + number(side, 2), &small[find_markers(small, kSof2)[0] + 5]);
    return small;
  }();
  Bytes flooded;
  size_t copied = 0;
  for (const size_t sos : find_markers(jpeg, kSos)) {
    const size_t data = segment_end(jpeg, sos);
    constexpr int kSsFromEnd = 3;
    if (jpeg[data - kSsFromEnd] == 0) continue;
    flooded.insert(flooded.end(), jpeg.begin() + copied, jpeg.begin() + data);
    const int64_t markers = divide_up(mcus_in_scan(jpeg, sos, side, sampling), kInterval) - 1;
    for (int64_t m = 0; m < markers; ++m) {
      flooded.insert(flooded.end(), {kPrefix, static_cast<uint8_t>(kRst0 + m % 8)});
    }
    copied = data_end(jpeg, data);
  }
  flooded.insert(flooded.end(), jpeg.begin() + copied, jpeg.end());
  return flooded;
}

// 15000 pixels square would take 2 GB and 2 s at an entry for every MCU; this size takes 400 MB.
TEST(Flood, OfRestartMarkersCostsARegionMapOfTheFileSize) {
  constexpr int kFloodSide = 8000;
  constexpr Rect kTile{1000, 0, 96, 40};  // where the DC scan has data
  constexpr size_t kMostHeap = 48 << 20;
  for (const Sampling sampling : {k420, k444}) {
    const Bytes jpeg = restart_flood(sampling, kFloodSide);
    Record whole(jpeg, XJPEG_GRAY8);
    whole.select(kTile);
    const Record mapped(jpeg, XJPEG_GRAY8, XJPEG_OPTION_REGION_MAP);
    EXPECT_LT(
        peak_heap_of(*mapped.get(), [&] { ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(mapped.get())); }),
        kMostHeap);
    const Bytes tile = whole.decode({kFloodSide, kFloodSide}).value();
    EXPECT_NE(std::ranges::count(tile, tile[0]), std::ssize(tile));
    EXPECT_TRUE(mapped.decode_region({kFloodSide, kFloodSide}, kTile, 1) == tile);
  }
}

// A row of 2^31 - 1 pixels takes 8 GB, so offsets within it need 64 bits.
TEST(WideRow, TakesAPictureInItsMiddle) {
  constexpr Size kRow{INT32_MAX, 1};
  constexpr int kBytes = 4;
  if (sizeof(void*) < sizeof(uint64_t)) GTEST_SKIP() << "no room for the row";
  const SparseBuffer buffer(buffer_bytes(XJPEG_RGBA8888, kRow));
  uint8_t* row = buffer.data();
  const Bytes jpeg = make_jpeg({.width = 32, .height = 32});
  const Bytes pixel = Record(jpeg).decode({1, 1}).value();
  uint8_t* middle = row + size_t{kRow.width / 2} * kBytes;

  const Record whole(jpeg, XJPEG_RGBA8888, XJPEG_FIT_CENTER);
  EXPECT_EQ(TOVEKDORV_DecodeJPEG(whole.get(), row, kRow.width, kRow.height), 1);
  EXPECT_TRUE(std::equal(pixel.begin(), pixel.end(), middle));

  std::fill_n(middle, kBytes, 0);
  const Record banded(jpeg, XJPEG_RGBA8888, XJPEG_FIT_CENTER);
  IterStatus prepared = XJPEG_ITER_AGAIN;
  while (prepared == XJPEG_ITER_AGAIN) {
    prepared = TOVEKDORV_PrepareJPEGIter(banded.get(), kRow.width, kRow.height);
  }
  ASSERT_EQ(prepared, XJPEG_ITER_DONE);
  EXPECT_EQ(
      TOVEKDORV_DecodeJPEGIter(banded.get(), row, kRow.width, kRow.height, XJPEG_ITER_BANDS, 2),
      XJPEG_ITER_DONE);
  EXPECT_TRUE(std::equal(pixel.begin(), pixel.end(), middle));
  TOVEKDORV_AbortJPEGIter(banded.get());
}

TEST(Flood, OfScansEndsWithTheThirtieth) {
  const Bytes jpeg = make_jpeg({.progressive = true});
  const size_t last = find_markers(jpeg, kSos).back();
  const Bytes empty_scan(&jpeg[last], &jpeg[segment_end(jpeg, last)]);
  const auto with_more = [&](size_t scans) {
    return Record(inserted(jpeg, jpeg.size() - 2, repeated(empty_scan, scans))).decode({64, 48});
  };
  EXPECT_TRUE(with_more(100'000) == with_more(20).value());
}

TEST(Flood, OfDirectoriesThatPointAtThemselvesEnds) {
  TiffBuilder tiff;
  const uint32_t itself = tiff.size();
  std::vector<TiffBuilder::Entry> entries = {tiff.shorts(0x0112, {3})};
  for (const uint16_t pointer : {0x014A, 0x8769, 0x8825, 0xA005}) {
    entries.insert(entries.end(), 500, tiff.one_long(pointer, itself));
  }
  for (const uint32_t link : {0u, itself}) {
    const Bytes jpeg =
        make_jpeg({.segments = {exif_segment(TiffBuilder(tiff).finish(entries, link))}});
    for (const Reading& reading : readings()) {
      EXPECT_TRUE(reading.run({jpeg, {64, 48}})) << reading.name;
    }
  }
}

// A file of 16 x 16 pixels whose frame header claims `size`.
Bytes with_frame_size(const JpegOptions& options, Size size) {
  JpegOptions small = options;
  small.width = small.height = 16;
  Bytes jpeg = make_jpeg(small);
  const auto sequential = find_markers(jpeg, kSof0);
  const size_t frame = sequential.empty() ? find_markers(jpeg, kSof2)[0] : sequential[0];
  std::ranges::copy(number(size.height, 2) + number(size.width, 2), &jpeg[frame + 5]);
  return jpeg;
}

// The largest frame there is, as wide as may be, over the data of 16 x 16 pixels.
struct HugeFrame {
  const char* name;
  JpegOptions options;
};
void PrintTo(const HugeFrame& frame, std::ostream* out) { *out << frame.name; }

constexpr Size kFrame{kMaxImageSide, kMaxImagePixels / kMaxImageSide};
constexpr Size kTile{64, 64};
constexpr Rect kCorner{kFrame.width - kTile.width, kFrame.height - kTile.height, kTile.width,
                       kTile.height};

// As many DC scans as may be, since no reduction can do without them.
ScanScript thirty_scans() {
  ScanScript scans;
  for (int component = 0; component < 3; ++component) {
    scans.push_back({{component}, 0, 0, 0, 8});
    for (int bit = 7; bit >= 0; --bit) scans.push_back({{component}, 0, 0, bit + 1, bit});
    scans.push_back({{component}, 1, 63, 0, 0});
  }
  return scans;
}

class HugeFrameTest : public ::testing::TestWithParam<HugeFrame> {
 protected:
  HugeFrameTest() : jpeg_(with_frame_size(GetParam().options, kFrame)) {}

  // A row of coefficients takes 2.4 MB, and the index of a map 0.1 MB for each scan.
  static Outcome within_memory(const Record& record, const std::function<Outcome()>& decode) {
    Outcome pixels;
    EXPECT_LT(peak_heap_of(*record.get(), [&] { pixels = decode(); }), 8u << 20);
    return pixels;
  }

  static Outcome whole(const Bytes& jpeg) {
    constexpr int kShrink = 100;  // keeps the frame's shape
    const Record record(jpeg, XJPEG_GRAY8);
    return within_memory(record, [&] {
      return record.decode({kFrame.width / kShrink, kFrame.height / kShrink});
    });
  }

  static Outcome rectangle(const Bytes& jpeg) {
    Record record(jpeg, XJPEG_GRAY8);
    record.select(kCorner);
    return within_memory(record, [&] { return record.decode(kFrame); });
  }

  static Outcome region(const Bytes& jpeg) {
    const Record record(jpeg, XJPEG_GRAY8, XJPEG_OPTION_REGION_MAP);
    return within_memory(record, [&] {
      if (!TOVEKDORV_ScanHuffmanInfo(record.get())) return Outcome();
      return record.decode_region(kFrame, kCorner, 1);
    });
  }

  Bytes jpeg_;
};

// Repeated, so that walking the frame's 3.5 million MCUs each time would outlast the timeout.
TEST_P(HugeFrameTest, IsGreyBehindItsData) {
  constexpr int kRepeats = 220;
  const Bytes grey(kTile.width * kTile.height, 128);
  for (int repeat = 0; repeat < kRepeats; ++repeat) EXPECT_TRUE(rectangle(jpeg_) == grey);
  EXPECT_TRUE(region(jpeg_) == grey);
  EXPECT_EQ(whole(jpeg_).value().back(), grey.back());
}

TEST_P(HugeFrameTest, FailsWhenItsFirstScanHasNoEnd) {
  const Bytes cut = truncated(jpeg_, segment_end(jpeg_, find_markers(jpeg_, kSos)[0]) + 1);
  EXPECT_FALSE(whole(cut));
  EXPECT_FALSE(rectangle(cut));
  EXPECT_FALSE(region(cut));
}

TEST_P(HugeFrameTest, FailsWithoutEoi) {
  const Bytes cut = truncated(jpeg_, jpeg_.size() - 2);
  whole(cut);  // which may not need the last scan
  EXPECT_FALSE(rectangle(cut));
  EXPECT_FALSE(region(cut));
}

INSTANTIATE_TEST_SUITE_P(
    , HugeFrameTest,
    ::testing::Values(HugeFrame{"Baseline", {}}, HugeFrame{"Restarts", {.restart_interval = 1}},
                      HugeFrame{"ThreeScans", {.scans = scan_per_component_script(3)}},
                      HugeFrame{"Progressive", {.sampling = k420, .progressive = true}},
                      HugeFrame{"ThirtyScans", {.scans = thirty_scans()}}));

// Every way into a decode reads the frame header itself, whether the parser has seen it or not.
TEST(HugeFrame, OfOnePixelMoreIsRefusedByEveryDecode) {
  constexpr Size kOneTooMany{12433, 18097};
  static_assert(int64_t{kOneTooMany.width} * kOneTooMany.height == kMaxImagePixels + 1);
  const std::pair<const char*, bool (*)(const Record&)> decodes[] = {
      {"whole", [](const Record& record) { return record.decode(kTile).has_value(); }},
      {"region map",
       [](const Record& record) {
         record->option = XJPEG_OPTION_REGION_MAP;
         return TOVEKDORV_ScanHuffmanInfo(record.get()) == 1;
       }},
      {"bands",
       [](const Record& record) {
         IterStatus status = XJPEG_ITER_AGAIN;
         while (status == XJPEG_ITER_AGAIN) {
           status = TOVEKDORV_PrepareJPEGIter(record.get(), kTile.width, kTile.height);
         }
         TOVEKDORV_AbortJPEGIter(record.get());
         return status == XJPEG_ITER_DONE;
       }},
      {"two steps",
       [](const Record& record) { return TOVEKDORV_SkiaInitializeJPEG(record.get(), 8) == 1; }},
  };
  for (const Size frame : {kFrame, kOneTooMany}) {
    const Bytes jpeg = with_frame_size({}, frame);
    for (const auto& [name, decode] : decodes) {
      EXPECT_EQ(decode(Record(jpeg, XJPEG_GRAY8)), frame == kFrame)
          << name << ", " << frame.width << " x " << frame.height;
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
