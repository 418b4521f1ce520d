// The header queries and the walk to the end of a stream.
#include "decoder/frontend/header_summary.h"

#include <array>
#include <bit>

#include "frontend/any_input.h"
#include "support/fault_injection.h"
#include "support/segment_builder.h"
#include "xjpeg/error.h"

namespace xjpeg::testing {
namespace {

using Words = std::array<uint32_t, sizeof(HeaderInfo) / 4>;

const Bytes kSoi{0xFF, 0xD8};
const Bytes kSos{0xFF, 0xDA};

// Longer than a window, and full of markers that a walk must not see.
FixtureSegment decoy() {
  // Each pass adds four bytes, so the payload ends at exactly 40000, below the 65533 that a
  // segment's 16-bit length can describe.
  Bytes payload;
  while (payload.size() < 40000) payload = std::move(payload) + Bytes{0xFF, 0xDA, 0xFF, 0xD9};
  return {0xE2, payload};
}

// The length 11 counts itself (2), precision (1), height and width (4), the component count (1)
// and one component (3). Height precedes width in the stream, the reverse of the parameters. The
// high half of sampling is the horizontal factor, the low half the vertical one.
Bytes frame(uint32_t width, uint32_t height, uint8_t precision = 8, uint8_t sampling = 0x11) {
  return Bytes{0xFF, 0xC0, 0, 11, precision} + number(height, 2) + number(width, 2) +
         Bytes{1, 1, sampling, 0};
}

TEST(HeaderSummary, IsTheSameFromEveryInput) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.width = 70,
                                  .height = 33,
                                  .sampling = k422,
                                  .restart_interval = 4,
                                  .progressive = progressive,
                                  .segments = {decoy()}});
    for (InputKind kind : kAllInputs) {
      for (const auto parse : {TOVEKDORV_Parser, TOVEKDORV_JpgParser}) {
        SCOPED_TRACE(name_of(kind));
        const AnyInput input(jpeg, kind);
        const DecInfo& info = *input.info();
        const auto size = static_cast<uint32_t>(info.io->size);
        HeaderInfo header;
        ASSERT_EQ(parse(input.info(), &header), 1u);
        // Comparing whole words also catches the fields that should be zero. For 4:2:2 the factors
        // and component count are 2, 1, 3, but a progressive file is expected to report zeros for
        // them, here and in info.
        EXPECT_EQ(std::bit_cast<Words>(header), progressive
                                                    ? (Words{70, 33, size, 1, 1, 4, 0, 0, 0, 0})
                                                    : (Words{70, 33, size, 1, 0, 4, 2, 1, 3, 0}));
        EXPECT_EQ(std::tie(info.image_width, info.image_height, info.progressive,
                           info.restart_interval, info.max_h, info.max_v, info.components),
                  std::tuple(70, 33, header.progressive, 4u, header.max_h, header.max_v,
                             header.components));
        EXPECT_EQ(info.image_type, parse == TOVEKDORV_Parser ? 1u : 0u);
      }
    }
  }
}

TEST(HeaderSummary, ResultsAndErrorCodes) {
  using Outcome = std::pair<uint32_t, DecodeError>;
  constexpr Outcome kGood{1, 0}, kRefused{0, 0}, kBad{0, XJPEG_ERROR_NOT_JPEG};
  // Only TOVEKDORV_Parser has a pixel limit: 15000 * 15000 = 225000000 passes and 12433 * 18097 =
  // 225000001 does not. Both parsers take a side of 50000 but not 50001. Only TOVEKDORV_JpgParser
  // accepts a stream without a frame or with bytes before SOI. The long DRI declares 5 where that
  // marker's length must be 4.
  const struct {
    const char* name;
    Bytes bytes;
    Outcome type, parser, jpg_parser;
  } cases[] = {
      {"largest side", kSoi + frame(50000, 1) + kSos, kGood, kGood, kGood},
      {"most pixels", kSoi + frame(15000, 15000) + kSos, kGood, kGood, kGood},
      {"too many pixels", kSoi + frame(15000, 15001) + kSos, kGood, kRefused, kGood},
      {"one pixel too many", kSoi + frame(12433, 18097) + kSos, kGood, kRefused, kGood},
      {"no frame", kSoi + Bytes(6) + kSos, kGood, kRefused, kGood},
      {"late SOI", Bytes{1, 0xFF} + kSoi + frame(8, 8) + kSos, kRefused, kRefused, kGood},
      {"another format", bytes_of("GIF89a....."), kRefused, kRefused, kBad},
      {"too short", kSoi + Bytes(3), kBad, kBad, kBad},
      {"too wide", kSoi + frame(50001, 1) + kSos, kGood, kBad, kBad},
      {"no rows", kSoi + frame(8, 0) + kSos, kGood, kBad, kBad},
      {"12 bits", kSoi + frame(8, 8, 12) + kSos, kGood, kBad, kBad},
      {"sampling 5", kSoi + frame(8, 8, 8, 0x51) + kSos, kGood, kBad, kBad},
      {"sampling 0", kSoi + frame(8, 8, 8, 0x10) + kSos, kGood, kBad, kBad},
      {"long DRI", kSoi + Bytes{0xFF, 0xDD, 0, 5, 0, 0, 0} + frame(8, 8) + kSos, kGood, kBad, kBad},
      {"no scan", kSoi + frame(8, 8), kGood, kBad, kBad},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const AnyInput input(test.bytes);
    // The argument is evaluated before the body, so the global is read after the call has set it.
    // Each query must also replace an older code: after "too wide" fails in both parsers, the
    // offset query still expects 0.
    const auto outcome = [](uint32_t result) { return Outcome{result, gTOVEKDORV_Error}; };
    HeaderInfo header;
    EXPECT_EQ(outcome(TOVEKDORV_GetImageType(input.info())), test.type);
    EXPECT_EQ(outcome(TOVEKDORV_Parser(input.info(), &header)), test.parser);
    EXPECT_EQ(outcome(TOVEKDORV_JpgParser(input.info(), &header)), test.jpg_parser);

    // Starting from 7 shows that the zeros are written and not left over. The query returns 0 in
    // every case, with the error code of the type check.
    uint32_t offset = 7, length = 7;
    EXPECT_EQ(outcome(TOVEKDORV_GetJpegOffset(input.info(), &offset, &length)),
              Outcome(0, test.type.second));
    EXPECT_EQ(offset | length, 0u);
    OwnedReader reader = input.reader();
    EXPECT_EQ(DORV_ParseJPEGOffset(input.info(), &reader, nullptr), test.type.first);
  }
}

TEST(HeaderSummary, MissingArgumentsAndMemory) {
  const AnyInput input(make_jpeg(), InputKind::kPath);
  HeaderInfo header;
  EXPECT_EQ(TOVEKDORV_Parser(nullptr, &header), 0u);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NULL_ARGUMENT);
  // Unlike a null info, a null header fails without an error code, and clears the one set just
  // before.
  EXPECT_EQ(TOVEKDORV_Parser(input.info(), nullptr), 0u);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NONE);

  OwnedReader reader = input.reader();
  FrameSummary summary{};
  EXPECT_EQ(DORVJ_SimpleParser(&reader, 3, &summary), DecodeStatus::kError);
  EXPECT_EQ(DORVJ_SimpleParser(&reader, 2, &summary), DecodeStatus::kOk);

  // Set only after the input and the first reader exist, so that it cannot strike their
  // allocations.
  const InjectedFault fault(Resource::kMemory, 0);
  EXPECT_EQ(TOVEKDORV_Parser(input.info(), &header), 0u);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_OUT_OF_MEMORY);
}

TEST(EndOffset, FindsEachOfTwoStreamsInOneInput) {
  const Bytes first = make_jpeg({.restart_interval = 2, .segments = {decoy()}});
  const Bytes both = first + make_jpeg({.width = 40, .height = 24, .progressive = true});
  for (InputKind kind : kSeekableInputs) {
    SCOPED_TRACE(name_of(kind));
    const AnyInput input(both + Bytes(9, 0xFF), kind);
    HeaderInfo header{};
    // The result is an absolute offset just past EOI, so it can serve as the start of the second
    // walk. Neither the decoy's EOI bytes nor the trailing 0xFF bytes may shift it.
    header.start_offset = DORVJ_GetEOIOffset(input.info()->io, &header);
    EXPECT_EQ(header.start_offset, first.size());
    EXPECT_EQ(DORVJ_GetEOIOffset(input.info()->io, &header), std::ssize(both));
    EXPECT_EQ(std::tie(header.width, header.height, header.progressive), std::tuple(40u, 24u, 1u));

    OwnedReader reader = input.reader(header.start_offset);
    FrameSize size{};
    EXPECT_EQ(DORVJ_EOIParser(&reader, kWalkMode, &size), std::ssize(both));
    // The reader now stands among the trailing 0xFF bytes, where no EOI follows; 201 is this
    // parser's failure code.
    EXPECT_EQ(DORVJ_EOIParser(&reader, kWalkMode, &size), 201);
  }
}

TEST(EndOffset, IsNotMistakenForTheFailureCode) {
  HeaderInfo header{};
  // These 199 bytes plus an EOI end at 201, the very value DORVJ_EOIParser returns on failure.
  // DORVJ_GetEOIOffset must pass it on as a real offset and return 0 when there is no EOI.
  const Bytes open_ended = kSoi + Bytes(197);
  EXPECT_EQ(DORVJ_GetEOIOffset(AnyInput(open_ended).info()->io, &header), 0);
  EXPECT_EQ(DORVJ_GetEOIOffset(AnyInput(open_ended + Bytes{0xFF, 0xD9}).info()->io, &header), 201);
}

}  // namespace
}  // namespace xjpeg::testing
