// Headers and data that are wrong or cut short, and decodes that are stopped.
#include <gtest/gtest.h>

#include "decode/expected.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/entropy/sequential_block.h"
#include "decoder/frontend/markers.h"
#include "support/fault_injection.h"
#include "support/heap.h"
#include "support/jpeg_surgery.h"
#include "support/log_capture.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

using namespace marker;

constexpr Size kSize{64, 48};

// Sets the byte `offset` bytes behind the first byte of the n-th marker `code`.
Bytes patched(Bytes jpeg, uint8_t code, size_t offset, uint8_t value, size_t n = 0) {
  // Offset 0 is the 0xFF byte, 1 the marker code, 2 and 3 the segment length, and the payload
  // starts at 4. A missing marker makes at() throw, so a case cannot pass on a file that was never
  // changed.
  jpeg[find_markers(jpeg, code).at(n) + offset] = value;
  return jpeg;
}

TEST(Header, LogsWhyItIsRefused) {
  const Bytes jpeg = make_jpeg({.restart_interval = 4});
  // The offsets follow the segment layouts. In SOF0, byte 4 is the precision, 5 and 6 the height,
  // 11 the first sampling factors and 12 the first table number: 0xC4 in byte 5 turns the height
  // 48 into 0xC430 = 50224. In SOS, byte 4 is the component count, followed by pairs of component
  // and table numbers, so byte 7 names the second component.
  const struct {
    const char* what;
    Bytes file;
    int cause;
  } cases[] = {
      {"no Huffman table", without_segments(jpeg, kDht), 19405},
      {"no quantisation table", without_segments(jpeg, kDqt), 19423},
      {"no frame", without_segments(jpeg, kSof0), 19398},
      {"arithmetic coding", patched(jpeg, kSof0, 1, 0xC9), 19398},
      {"no scan", truncated(jpeg, find_markers(jpeg, kSos)[0]), 19326},
      {"12-bit samples", patched(jpeg, kSof0, 4, 12), 19326},
      {"higher than 50000", patched(jpeg, kSof0, 5, 0xC4), 19326},
      {"sampling factor 5", patched(jpeg, kSof0, 11, 0x51), 19326},
      {"quantisation table 4", patched(jpeg, kSof0, 12, 4), 19326},
      {"DQT too long", patched(jpeg, kDqt, 3, 68), 19326},
      {"DHT of class 2", patched(jpeg, kDht, 4, 0x20), 19326},
      {"DRI too long", patched(jpeg, kDri, 3, 5), 19326},
      {"Huffman table 4", patched(jpeg, kSos, 6, 0x04), 19417},
      {"unknown component", patched(jpeg, kSos, 5, 9), 19417},
      {"component twice", patched(jpeg, kSos, 7, 1), 19417},
  };
  for (const auto& [what, file, cause] : cases) {
    const Record record(file);
    const LogCapture log;
    EXPECT_FALSE(record.decode(kSize)) << what;
    EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_DECODE_FAILED) << what;
    // The whole captured text is compared, so a refused header must log exactly one line.
    EXPECT_EQ(log.text(), "[DORVJ_ParseHeader:" + std::to_string(cause) + "]\n") << what;
  }
}

// The n-th scan made to name the second component beside its own, with its own tables.
Bytes with_second_component(Bytes jpeg, size_t n) {
  constexpr size_t kLength = 3, kCount = 4, kFirstComponent = 5;
  // The chosen scan must name a single component. Its entry takes bytes 5 and 6, so the new pair
  // goes in at byte 7, in front of the band limits, and the segment grows by 2 bytes. Only the low
  // length byte is raised, which is enough for a segment this short.
  const size_t sos = find_markers(jpeg, kSos).at(n);
  jpeg[sos + kLength] += 2;
  jpeg[sos + kCount] = 2;
  const uint8_t second[] = {2, jpeg[sos + kFirstComponent + 1]};
  jpeg.insert(jpeg.begin() + sos + kFirstComponent + 2, std::begin(second), std::end(second));
  return jpeg;
}

// The first DHT segment holds the usual DC table, whose twelve sizes follow its code counts.
constexpr size_t kLastStandardDcSize = 4 + 1 + 16 + 11;

// A reduced size needs fewer scans, but it refuses what the full size refuses.
TEST(Header, RefusesFramesThatCannotBeDecodedWhole) {
  const Bytes jpeg = make_jpeg({.sampling = k420});
  const Bytes progressive = make_jpeg({.progressive = true});
  const Bytes three_scans = make_jpeg({.scans = scan_per_component_script(3)});
  Bytes second_frame = progressive;
  // The second frame goes in front of the two EOI bytes and without its own SOI, so it belongs to
  // the same picture instead of being a trailer.
  second_frame.insert(second_frame.end() - 2, jpeg.begin() + 2, jpeg.end());
  // The offset is 4 + 1 + 16 + 11 = 32, the last of the twelve sizes. If the fixture's table were
  // laid out differently, the patch to 16 would hit some other byte and the case would prove
  // nothing.
  ASSERT_EQ(jpeg[find_markers(jpeg, kDht)[0] + kLastStandardDcSize], 11);
  // Three 1-bit codes are more than the two that exist. The count of 3-bit codes falls from 5 to 2
  // with it, so the total stays 12 and the segment length still fits. Factors 0x44 give the first
  // component 16 blocks per MCU, above the limit of ten. In a one-component scan, bytes 7 and 8
  // are the band limits and byte 9 holds both bit positions: 0x20 refines from bit 2 straight to
  // bit 0.
  const std::pair<const char*, Bytes> cases[] = {
      {"four components of no known meaning",
       make_jpeg({.color = FixtureColor::kCmyk, .color_marker = false})},
      {"no height", patched(jpeg, kSof0, 6, 0)},
      {"sampling factors 3 and 2", patched(patched(jpeg, kSof0, 11, 0x31), kSof0, 14, 0x21)},
      {"more than ten blocks", patched(jpeg, kSof0, 11, 0x44)},
      {"undefined Huffman table", patched(jpeg, kSos, 6, 0x02)},
      {"undefined quantisation table", patched(jpeg, kSof0, 12, 2)},
      {"too many short codes", patched(patched(jpeg, kDht, 5, 3), kDht, 7, 2)},
      {"a DC table that lists the size 16", patched(jpeg, kDht, kLastStandardDcSize, 16)},
      {"a component without a scan", truncated(three_scans, find_markers(three_scans, kSos)[2])},
      {"a first scan with DC and AC", patched(progressive, kSos, 12, 5)},
      {"a band that ends before it starts", patched(progressive, kSos, 8, 0, 1)},
      {"a band past the block", patched(progressive, kSos, 8, 64, 1)},
      {"a refinement by two bits", patched(progressive, kSos, 9, 0x20, 5)},
      {"an AC scan of two components", with_second_component(progressive, 1)},
      {"a point transform of 14", patched(progressive, kSos, 9, 14, 1)},
      {"a second frame", second_frame},
  };
  for (const auto& [what, file] : cases) {
    for (const int sample_size : {1, 2, 4, 8}) {
      EXPECT_FALSE(Record(file).decode(sampled_size(kSize, sample_size)))
          << what << " at 1/" << sample_size;
    }
    // The two-step interface may refuse the file at either step. If the first call already fails,
    // the second is not made.
    const Record in_two_steps(file);
    EXPECT_FALSE(TOVEKDORV_SkiaInitializeJPEG(in_two_steps.get(), 1) &&
                 in_two_steps.into(kSize,
                                   [&](uint8_t* out) {
                                     return TOVEKDORV_SkiaDecodeJPEG(in_two_steps.get(), out, 1);
                                   }))
        << what;
  }
}

TEST(Header, ToleratesHarmlessOddities) {
  const Bytes grey = make_jpeg({.color = FixtureColor::kGray});
  const Bytes rgb = make_jpeg({.color = FixtureColor::kRgb});
  const Bytes progressive = make_jpeg({.progressive = true});
  Bytes with_trailer = progressive;
  with_trailer.insert(with_trailer.end(), grey.begin(), grey.end());
  // Each odd file must give exactly the picture of its plain partner; value() throws if the plain
  // one does not decode, so two failures cannot pass as equal.
  const std::tuple<const char*, Bytes, Bytes> cases[] = {
      {"the only quantisation table has number 2", patched(grey, kDqt, 4, 2), grey},
      {"a band in a sequential scan", patched(grey, kSos, 7, 5), grey},
      {"RGB known only by its component names", without_segments(rgb, kApp14), rgb},
      {"no EOI", truncated(grey, grey.size() - 2), grey},
      {"another picture after EOI", with_trailer, progressive},
  };
  for (const auto& [what, odd, plain] : cases) {
    EXPECT_TRUE(Record(odd).decode(kSize) == Record(plain).decode(kSize).value()) << what;
  }
}

// The first decode copies the stream into memory, where the second one reads it.
TEST(Header, IgnoresWhatPrecedesSoiInEveryDecodeOfAStream) {
  Bytes jpeg = make_jpeg({.progressive = true});
  // The two bytes look like an SOS marker, so a parser that does not first look for SOI would
  // start in the wrong place.
  jpeg.insert(jpeg.begin(), {0xFF, kSos});
  const Record record(jpeg, XJPEG_RGBA8888, 0, InputKind::kStream);
  const Bytes first = record.decode(kSize).value();
  EXPECT_TRUE(record.decode(kSize) == first);
}

TEST(Damage, LostAndStrayRestartMarkersGiveTheReferencesPicture) {
  const Bytes jpeg = make_jpeg({.restart_interval = 3});
  // The third restart marker, RST2, is renamed to each of the seven others in turn: one ahead
  // makes it RST3, and seven ahead wraps round to RST1.
  for (int ahead = 1; ahead < 8; ++ahead) {
    const Bytes wrong = patched(jpeg, kRst0 + 2, 1, kRst0 + (2 + ahead) % 8);
    EXPECT_TRUE(Record(wrong).decode(kSize) == reference_decode(wrong).pixels) << ahead;
  }
  Bytes short_interval = jpeg;
  const auto marker = short_interval.begin() + find_markers(jpeg, kRst0 + 4)[0];
  // Thirty bytes vanish in front of RST4, so the interval runs out of data before its blocks are
  // complete and the decoder meets the marker early.
  short_interval.erase(marker - 30, marker);
  EXPECT_TRUE(Record(short_interval).decode(kSize) == reference_decode(short_interval).pixels);
}

TEST(Damage, AFileMayEndWithinItsLastFifteenRows) {
  // One restart interval covers one iMCU row of 16 rows, so RST1 stands between rows 31 and 32,
  // where the last iMCU row begins.
  for (const int height : {47, 48}) {  // the last iMCU row has 15 rows, or 16
    const Bytes jpeg = make_jpeg({.height = height, .sampling = k420, .restart_rows = 1});
    const size_t last_row = find_markers(jpeg, kRst0 + 1)[0];
    // Five bytes before the marker, the second iMCU row is still incomplete, which is never
    // tolerated.
    EXPECT_FALSE(Record(truncated(jpeg, last_row - 5)).decode({64, height}));
    const auto cut = Record(truncated(jpeg, last_row + 5), XJPEG_GRAY8).decode({64, height});
    ASSERT_EQ(cut.has_value(), height == 47);
    if (!cut) continue;
    Bytes expected = Record(jpeg, XJPEG_GRAY8).decode({64, height}).value();
    // The cut behind the marker leaves only three data bytes of the last iMCU row. All rows from
    // 32 on, at 64 bytes each in GRAY8, are then expected as mid-grey 128.
    std::fill(expected.begin() + 32 * 64, expected.end(), 128);
    EXPECT_TRUE(*cut == expected);
  }
}

TEST(Damage, BlocksThatALastScanDoesNotReachKeepWhatTheEarlierScansGave) {
  const Bytes jpeg = make_jpeg({.color = FixtureColor::kGray, .progressive = true});
  const auto first_bytes = [&](size_t size) {
    return Record(truncated(jpeg, size), XJPEG_GRAY8).decode(kSize).value();
  };
  const Bytes refined = first_bytes(jpeg.size());
  // Cut at its last SOS, the file still decodes and gives the picture before the final refinement.
  const Bytes coarse = first_bytes(find_markers(jpeg, kSos).back());
  // The last two bytes are the EOI marker, so 3 is the first cut that removes scan data.
  for (size_t missing = 3; missing < 20; ++missing) {
    const Bytes cut = first_bytes(jpeg.size() - missing);
    for (Rect block{0, 40, 8, 8}; block.x < kSize.width; block.x += block.width) {
      const auto in = [&](const Bytes& pixels) { return crop(pixels, kSize.width, 1, block); };
      // Each 8 x 8 block in the bottom row must be entirely refined or entirely coarse. A block
      // that the cut interrupts may not mix the two.
      EXPECT_TRUE(in(cut) == in(refined) || in(cut) == in(coarse)) << missing << " " << block.x;
    }
  }
}

// A photo whose first MCU is flat grey: its first code is that of a DC difference of 0, two bits in
// the usual tables, and an AC code follows.
Picture photo_with_grey_corner() {
  Picture photo = make_photo(kSize.width, kSize.height);
  for (int y = 0; y < 16; ++y) {
    // The grey area is 16 x 16 because that is the size of an MCU when the chroma is halved both
    // ways; without subsampling it covers the first four MCUs.
    for (int x = 0; x < 16; ++x) std::fill_n(photo.at(x, y), 3, 128);
  }
  return photo;
}

// The first marker at or behind `from`, stuffed bytes and fill aside.
size_t next_marker_at(const Bytes& jpeg, size_t from) {
  for (size_t at = from; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] != 0 && jpeg[at + 1] != 0xFF) return at;
  }
  return jpeg.size();
}

// Halfway through the data of the n-th scan, and not inside a stuffed byte.
size_t middle_of_scan(const Bytes& jpeg, size_t n) {
  // A restart marker ends the search too, so in a restart-marked file this is the middle of the
  // first interval, not of the whole scan.
  const size_t begin = segment_end(jpeg, find_markers(jpeg, kSos).at(n));
  size_t middle = (begin + next_marker_at(jpeg, begin)) / 2;
  while (jpeg[middle - 1] == 0xFF) ++middle;
  // A position right behind an 0xFF would part it from its stuffed zero and create or destroy a
  // marker, so the position moves on.
  return middle;
}

Bytes overwritten_at(Bytes jpeg, size_t at, const Bytes& bytes) {
  std::ranges::copy(bytes, jpeg.begin() + static_cast<ptrdiff_t>(at));
  return jpeg;
}

Bytes inserted_at(Bytes jpeg, size_t at, const Bytes& bytes) {
  jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
  return jpeg;
}

Bytes erased(Bytes jpeg, size_t begin, size_t end) {
  jpeg.erase(jpeg.begin() + static_cast<ptrdiff_t>(begin),
             jpeg.begin() + static_cast<ptrdiff_t>(end));
  return jpeg;
}

struct DamagedFile {
  std::string name;
  Bytes jpeg;
  bool progressive;
};

// Each kind of damage in a sequential, a progressive and a restart-marked file.
std::vector<DamagedFile> damaged_files() {
  const Bytes no_code = {0xFF, 0, 0xFF, 0};           // sixteen ones, which no table gives a code
  // 0x3F is 00111111 in bits: the two zeros are the code for a DC difference of 0, and with the
  // stuffed zeros dropped 6 + 8 + 8 = 22 ones follow, more than the longest code of 16 bits.
  const Bytes no_ac_code = {0x3F, 0xFF, 0, 0xFF, 0};  // a DC difference of 0, then ones
  const FileKind kinds[] = {{"sequential", {}},
                            {"progressive", {.progressive = true}},
                            {"restart-marked", {.sampling = k420, .restart_interval = 3}}};
  const Picture photo = photo_with_grey_corner();
  std::vector<DamagedFile> files;
  for (const FileKind& kind : kinds) {
    const JpegOptions& options = kind.options;
    const Bytes jpeg = make_jpeg(photo, options);
    const std::vector<size_t> scans = find_markers(jpeg, kSos);
    const size_t data = segment_end(jpeg, scans[0]);
    // In the usual script the second scan is the first one of AC coefficients.
    const size_t ac_data = options.progressive ? segment_end(jpeg, scans[1]) : data;
    const size_t middle = middle_of_scan(jpeg, options.progressive ? 1 : 0);
    const auto add = [&](const char* damage, Bytes file) {
      files.push_back({kind.name + ", " + damage, std::move(file), options.progressive});
    };
    add("no code at a DC position", overwritten_at(jpeg, data, no_code));
    // A progressive AC scan begins with an AC code, so plain ones are enough there; in a
    // sequential scan they must come behind a valid DC code.
    add("no code at an AC position",
        overwritten_at(jpeg, ac_data, options.progressive ? no_code : no_ac_code));
    // Everything from the middle up to the next marker is removed, so the last code is likely to
    // lack bits and the remaining blocks have no data.
    add("a code cut by a marker", erased(jpeg, middle, next_marker_at(jpeg, middle)));
    add("a stray marker", inserted_at(jpeg, middle, {0xFF, kRst0 + 4}));
    if (options.restart_interval) {
      // The two bytes of RST1 itself are skipped, so the damage falls on the first code after the
      // decoder has started afresh.
      const size_t restart = find_markers(jpeg, kRst0 + 1).at(0) + 2;
      add("no code behind a restart", overwritten_at(jpeg, restart, no_code));
    }
  }
  return files;
}

// At full size the damage comes out as libjpeg-turbo makes it out; at the smaller scales each block
// is what the damaged data gives at full size.
TEST(Damage, DamagedDataReadsAsTheReferenceReadsIt) {
  for (const auto& [name, jpeg, progressive] : damaged_files()) {
    const Reference reference = reference_decode(jpeg);
    // The reference has to decode the file and also warn about it. Without a warning the damage
    // would have had no effect, and the comparison would be worthless.
    ASSERT_TRUE(reference.ok && reference.warnings > 0) << name << ": " << reference.message;
    EXPECT_TRUE(Record(jpeg).decode(kSize) == reference.pixels) << name;
    // The transcoded file is an intact JPEG of the coefficients that the reference read from the
    // damaged one. Decoding it at a smaller scale therefore gives what the damaged file should
    // give there.
    const Bytes recoded = reference_transcode(jpeg, progressive).jpeg;
    ASSERT_FALSE(recoded.empty()) << name;
    for (const int by : {2, 4, 8}) {
      const Size size{kSize.width / by, kSize.height / by};
      EXPECT_TRUE(Record(jpeg).decode(size) == Record(recoded).decode(size))
          << name << " at 1/" << by;
    }
  }
}

TEST(Damage, AFailedReadIsNeverTolerated) {
  const Bytes jpeg = make_jpeg();
  // The stream reports an error 20 bytes before its end. Unlike a file that merely ends early,
  // this must fail the decode even when little of the picture is lost.
  MemoryStream stream(jpeg, {.fail_at = static_cast<int32_t>(jpeg.size()) - 20});
  DecInfo* info = TOVEKDORV_CreateDecInfoWithStream(&stream, stream.size(), MemoryStream::read,
                                                    MemoryStream::skip, stream.rewind_callback(),
                                                    XJPEG_GRAY8, 0);
  Bytes out(64 * 48);
  EXPECT_EQ(TOVEKDORV_DecodeJPEG(info, out.data(), 64, 48), 0);
  TOVEKDORV_DestroyDecInfo(info);
}

// A DC term that 8-bit samples cannot give is taken at full size, but fails the DC-only sizes. The
// picture is too small for the chunk scanners, whose records hold any term.
TEST(Damage, ADcTermOutOfRangeFailsTheEighthAndBelowFromEveryInput) {
  const DcTerm terms[] = {{19, 3, 1000}, {20, 3, kMaxDcValue + 53}, {21, 3, 1000}};
  const Bytes jpeg = with_dc_terms(make_jpeg({.width = 256, .height = 256}), terms);
  for (const InputKind input : kInputKinds) {
    const auto decode = [&](Size size) {
      return Record(jpeg, XJPEG_RGBA8888, 0, input).decode(size);
    };
    const int kind = static_cast<int>(input);
    EXPECT_TRUE(decode({256, 256})) << kind;
    // The sizes are an eighth, a sixteenth and a thirty-second of 256 x 256, all taken from the DC
    // terms alone.
    for (const Size size : {Size{32, 32}, Size{16, 16}, Size{8, 8}}) {
      EXPECT_FALSE(decode(size)) << kind << " at " << size.width;
    }
  }
}

// Only a set-up that fails, or memory that runs out, leaves a code: what ends a decode later leaves
// the word as the call's start cleared it. Destroying the record would clear the word too, so each
// record outlives its check.
TEST(Damage, AFailureAfterTheSetUpLeavesNoCode) {
  const Bytes jpeg = make_jpeg();
  const Bytes progressive = make_jpeg({.progressive = true});
  const auto stop = [](DecInfo*, uint32_t) -> uint32_t { return 0; };
  // The return value 1 would let the decode go on, so the cancel word alone has to end it.
  const auto cancel = [](DecInfo* info, uint32_t) -> uint32_t {
    info->cancel = XJPEG_CANCELLED;
    return 1;
  };
  const struct {
    const char* name;
    Bytes file;
    DecCheckFn check;
  } cases[] = {{"cut in its first half", truncated(jpeg, jpeg.size() / 2), nullptr},
               {"stopped by the progress check", jpeg, stop},
               {"cancelled", jpeg, cancel},
               {"a band past the block", patched(progressive, kSos, 8, 64, 1), nullptr},
               {"a band that ends before it starts", patched(progressive, kSos, 8, 0, 1), nullptr}};
  for (const auto& [name, file, check] : cases) {
    for (const InputKind input : kInputKinds) {
      for (const Size size : {kSize, Size{8, 6}}) {
        const Record record(file, XJPEG_RGBA8888, 0, input);
        record->check_fn = check;
        // A stale code stands in the word, so reading NONE afterwards proves that the call cleared
        // it and did not merely leave it untouched.
        gTOVEKDORV_Error = XJPEG_ERROR_NOT_JPEG;  // to be cleared
        EXPECT_FALSE(record.decode(size));
        EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NONE)
            << name << ", input " << static_cast<int>(input) << ", at " << size.width;
      }
    }
  }
}

TEST(Stopping, TheProgressCheckSeesTheRowsAndEndsAnyDecode) {
  // The check is a plain function pointer and cannot capture, so the vector is static and is
  // emptied before each decode.
  static std::vector<uint32_t> seen;
  for (const bool progressive : {false, true}) {
    const Record record(make_jpeg({.progressive = progressive}));
    record->check_fn = [](DecInfo*, uint32_t rows) -> uint32_t {
      // The check returns 0 once 16 rows are reported. The reports 0, 8 and 16 show that it is
      // asked before the first strip and after each one, and never again after it has said stop.
      return seen.push_back(rows), rows < 16;
    };
    seen.clear();
    EXPECT_FALSE(record.decode(kSize));
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 8, 16}));
  }
}

TEST(Stopping, TheCancelWordEndsOneDecodeButNotTheNext) {
  const Record record(make_jpeg());
  record->check_fn = [](DecInfo* info, uint32_t) -> uint32_t {
    return info->cancel = XJPEG_CANCELLED;
  };
  EXPECT_FALSE(record.decode(kSize));
  record->check_fn = nullptr;
  // Nothing here resets the cancel word, so the new decode must clear it at its start.
  EXPECT_TRUE(record.decode(kSize));
}

// The check cancels at the first strip, so the decode must stop before the second one.
TEST(Stopping, TheCancelWordEndsAProgressiveDecodeAtEverySize) {
  // With 4:2:0 sampling the 200 rows take 13 strips of 16, so there is work left to stop after the
  // first one, even at an eighth, where the output has 25 rows.
  const Bytes jpeg = make_jpeg({.height = 200, .sampling = k420, .progressive = true});
  for (const int sample : {1, 2, 4, 8}) {
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_STRETCH);
    record->check_fn = [](DecInfo* info, uint32_t) -> uint32_t {
      return info->cancel = XJPEG_CANCELLED;
    };
    EXPECT_FALSE(record.decode({64 / sample, 200 / sample})) << "1/" << sample;
  }
}

TEST(Stopping, ACancelledEighthOfAProgressiveFrameHasItsOwnCode) {
  const Record record(make_jpeg({.progressive = true}));
  record->check_fn = [](DecInfo* info, uint32_t) -> uint32_t {
    return info->cancel = XJPEG_CANCELLED;
  };
  EXPECT_FALSE(record.decode({8, 6}));
  // A sequential decode cancelled at this size leaves no code, as tested above. The progressive
  // one reports memory even though none ran out, and callers cannot tell the two apart by the
  // word.
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_OUT_OF_MEMORY);
}

// The row of coefficients is the last thing that a pass allocates.
TEST(Memory, NoRoomForTheCoefficientsIsReportedAsSuch) {
  for (const DecOption option : {DecOption{0}, DecOption{XJPEG_OPTION_REGION_MAP}}) {
    const Record record(make_jpeg({.progressive = true}), XJPEG_RGBA8888, option);
    // The first decode runs without faults. It shows that the file is good and gives the output
    // buffer its size before allocations start to fail.
    Bytes out = record.decode(kSize).value();
    DecodeError last_error = XJPEG_ERROR_NONE;
    for_each_fault(Resource::kMemory, [&](const InjectedFault&) {
      if (!TOVEKDORV_DecodeJPEG(record.get(), out.data(), kSize.width, kSize.height)) {
        // Each failing run overwrites the code, so what remains belongs to the last allocation
        // that can fail.
        last_error = gTOVEKDORV_Error;
      }
    });
    EXPECT_EQ(last_error, XJPEG_ERROR_OUT_OF_MEMORY) << option;
  }
}

// Whichever allocation fails, a call that fails for it says that memory ran out.
TEST(Memory, RunningOutOfItIsReportedAsSuchAtEveryAllocation) {
  const struct {
    const char* name;
    DecOption option;
    std::function<bool(const Record&)> call;
  } calls[] = {
      {"decode", 0, [](const Record& record) { return record.decode(kSize).has_value(); }},
      {"decode with a map", XJPEG_OPTION_REGION_MAP,
       [](const Record& record) { return record.decode(kSize).has_value(); }},
      {"map", XJPEG_OPTION_REGION_MAP,
       [](const Record& record) { return TOVEKDORV_ScanHuffmanInfo(record.get()) != 0; }},
  };
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.sampling = k420, .progressive = progressive});
    for (const auto& [name, option, call] : calls) {
      // The fault lets the given number of allocations succeed and then strikes. Raising that
      // number walks through every allocation of the call, until a run ends without a strike and
      // the loop is done.
      for (int successes = 0;; ++successes) {
        const Record record(jpeg, XJPEG_RGBA8888, option);
        // The fault is armed after the record exists, so creating the record is not affected, and
        // it is disarmed before the record is destroyed.
        const InjectedFault fault(Resource::kMemory, successes);
        const bool done = call(record);
        if (!fault.struck()) break;
        // A call may succeed in spite of the fault if it can do without that memory; only a
        // failure has to carry the code.
        if (done) continue;
        EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_OUT_OF_MEMORY)
            << name << ", progressive " << progressive << ", allocation " << successes;
      }
    }
  }
}

TEST(Memory, AMapBuildThatRunsOutOfItKeepsNothing) {
  const Bytes jpeg = make_jpeg({.sampling = k420, .progressive = true});
  for (int successes = 0;; ++successes) {
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    const InjectedFault fault(Resource::kMemory, successes);
    const bool built = TOVEKDORV_ScanHuffmanInfo(record.get());
    // Here no allocation is optional: a build succeeds exactly when no fault struck. A run without
    // a strike is thus also the one that ends the loop.
    ASSERT_NE(built, fault.struck()) << successes;
    if (built) break;
    EXPECT_EQ(record->kept_jpeg_info, nullptr);
    EXPECT_NE(gTOVEKDORV_Error, XJPEG_ERROR_NONE) << successes;
  }
}

// All coefficients of this frame would take 2.9 MB.
TEST(Memory, AProgressiveDecodeHoldsOneRowOfCoefficients) {
  // 6000 * 160 samples with half as many again for 4:2:0 chroma, at 2 bytes each, make 2,880,000
  // bytes. One iMCU row of 16 rows takes a tenth of that, 288,000 bytes, well below the limit of 1
  // MiB.
  const Size size{6000, 160};
  const Record record(make_jpeg(
      {.width = size.width, .height = size.height, .sampling = k420, .progressive = true}));
  // The output buffer is allocated before the measurement begins, so its 3.84 MB do not count
  // towards the peak.
  const GuardedBuffer out(buffer_bytes(XJPEG_RGBA8888, size));
  const size_t peak = peak_heap_of(*record.get(), [&] {
    EXPECT_EQ(TOVEKDORV_DecodeJPEG(record.get(), out.data(), size.width, size.height), 1);
  });
  EXPECT_LT(peak, 1u << 20);
}

}  // namespace
}  // namespace xjpeg::testing
