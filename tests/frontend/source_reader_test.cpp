// The reader over every kind of input, and the marker search on top of it.
#include "decoder/frontend/markers.h"
#include "frontend/any_input.h"
#include "support/fault_injection.h"
#include "support/picture.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

constexpr int kWindow = SourceReader::kWindowBytes;

::testing::AssertionResult reads(SourceReader& reader, const Bytes& input, int at, int count) {
  // The offset is checked before anything is consumed, so even a count of 0 proves the place. The
  // range must lie inside input.
  Bytes got(count);
  if (reader.offset() != static_cast<uint32_t>(at) || !reader.read(got) ||
      !std::equal(got.begin(), got.end(), input.begin() + at)) {
    return ::testing::AssertionFailure() << "not the " << count << " bytes at " << at;
  }
  return ::testing::AssertionSuccess();
}

// Moves past a segment as the header walk does past those it has no use for.
bool skip_segment(SourceReader& reader) {
  // Presence is tested, not the value, so an empty payload can be skipped.
  const auto size = read_payload_size(reader);
  return size && reader.skip(*size);
}

TEST(SourceReader, RefillKeepsTheUnreadBytes) {
  const Bytes bytes = make_noise(2 * kWindow);
  for (InputKind kind : kAllInputs) {
    SCOPED_TRACE(name_of(kind));
    const AnyInput input(bytes, kind);
    OwnedReader reader = input.reader();
    reader.advance(kWindow - 3);
    // Three bytes are left, so a request for 3 returns 2 without a refill. The one for kWindow - 2
    // is refused with 0 and must not cost unread bytes. The one for 8 returns 1: the window is
    // refilled from the same three bytes on, hence a full avail.
    EXPECT_EQ(DORVJ_CheckBuffer(&reader, 3), 2u);
    EXPECT_EQ(DORVJ_CheckBuffer(&reader, kWindow - 2), 0u);
    EXPECT_EQ(DORVJ_CheckBuffer(&reader, 8), 1u);
    EXPECT_EQ(reader.avail, kWindow);
    if (kind == InputKind::kMemory) {
      // Memory input is not copied: the window slides along the source.
      EXPECT_EQ(reader.window, static_cast<uint8_t*>(reader.io->source) + kWindow - 3);
    }
    EXPECT_TRUE(reads(reader, bytes, kWindow - 3, kWindow + 1));
    EXPECT_EQ(DORVJ_CheckBuffer(&reader, 3), 0u);
    EXPECT_TRUE(reads(reader, bytes, 2 * kWindow - 2, 2));
    EXPECT_FALSE(reader.ensure(1));
  }
}

TEST(SourceReader, TwoReadersSeekAndReadInTurns) {
  const Bytes bytes = make_noise(5 * kWindow);
  for (InputKind kind : kSeekableInputs) {
    SCOPED_TRACE(name_of(kind));
    const AnyInput input(bytes, kind);
    OwnedReader readers[] = {input.reader(), input.reader(777)};
    int places[] = {0, 777};
    Random random;
    for (int step = 0; step < 200; ++step) {
      SourceReader& reader = readers[step % 2];
      int& place = places[step % 2];
      // Each reader's first step skips the seek, to check the position it was opened at. Later, a
      // place beyond 3 * kWindow forces one, so a read ends by 4 * kWindow + 100. Both readers
      // share one record, so each must restore its own position.
      if (step > 1 && (random.between(0, 1) || place > 3 * kWindow)) {
        place = std::clamp(place + random.between(-2 * kWindow, kWindow), 0, 3 * kWindow);
        ASSERT_TRUE(reader.seek(place));
      }
      const int count = random.between(0, kWindow + 100);
      ASSERT_TRUE(reads(reader, bytes, place, count));
      place += count;
    }
    EXPECT_FALSE(readers[0].skip(UINT32_MAX));
    // The seek past the end may succeed or fail, but no byte may be had after it.
    EXPECT_FALSE(readers[0].seek(bytes.size() + 1) && readers[0].ensure(1));
  }
}

TEST(SourceReader, HandMadeReaderStartsWhereTheRecordStands) {
  const Bytes bytes = make_noise(100);
  const AnyInput input(bytes, InputKind::kPath);
  IoRecord* io = input.info()->io;
  SourceReader reader{io, 0, 100, 0, 0, DORVJ_AllocateStreamBuffer(io)};
  // The reader's own fields still say 0. Its first refill adopts the record's position, 40, so
  // this seek has to come before DORVJ_CheckBuffer.
  TOVEKDORV_Seek_IO(io, 40, XJPEG_SEEK_SET);
  EXPECT_EQ(DORVJ_CheckBuffer(&reader, 1), 1u);
  EXPECT_TRUE(reads(reader, bytes, 40, 60));
  DORVJ_ReleaseStreamBuffer(io, reader.window);
}

TEST(SourceReader, StreamWithoutRewindGoesBackOnlyInsideTheWindow) {
  const Bytes bytes = make_noise(4 * kWindow);
  const AnyInput input(bytes, InputKind::kBareStream);
  OwnedReader reader = input.reader(2 * kWindow + 5);
  EXPECT_TRUE(reads(reader, bytes, 2 * kWindow + 5, 100));
  // Offset 10 has left the window, and the failed seek must leave the reader usable. The next seek
  // goes back 99 bytes from 2 * kWindow + 105, which the window still holds.
  EXPECT_FALSE(reader.seek(10));
  EXPECT_TRUE(reader.seek(2 * kWindow + 6));
  EXPECT_TRUE(reads(reader, bytes, 2 * kWindow + 6, kWindow + 9));
}

TEST(StreamToMemory, CopiesAllThatTheStreamCanStillGive) {
  const Bytes bytes = make_noise(7 * kWindow + 11);
  constexpr int kPlace = 2 * kWindow + 50;
  const int size = static_cast<int>(bytes.size());
  for (const bool can_rewind : {true, false}) {
    for (const int claimed_size : {size, 0, size + 5000}) {
      SCOPED_TRACE(::testing::Message() << can_rewind << " " << claimed_size);
      // Declared before info, whose record reads through it, so that it is destroyed later.
      MemoryStream stream(bytes, {.max_read = 777, .can_rewind = can_rewind});
      const DecInfoPtr info(TOVEKDORV_CreateDecInfoWithStream(
          &stream, claimed_size, stream.read, stream.skip, stream.rewind_callback(), 0, 0));
      OwnedReader reader;
      ASSERT_EQ(reader.open(*info->io), OwnedReader::Opened::kOk);
      ASSERT_TRUE(reads(reader, bytes, 0, kPlace));

      ASSERT_TRUE(load_stream_into_memory(reader));
      ASSERT_EQ(info->io->type, XJPEG_IO_OWNED_MEMORY);
      ASSERT_EQ(info->io->size, size);
      EXPECT_TRUE(reads(reader, bytes, kPlace, size - kPlace));
      Bytes expected = bytes;
      // Without a rewind, only the current window and what follows can be saved. The window
      // holding kPlace begins at 2 * kWindow, so everything before that comes out as zeros.
      if (!can_rewind) std::fill_n(expected.begin(), 2 * kWindow, 0);
      EXPECT_TRUE(reader.seek(0) && reads(reader, expected, 0, size));
    }
  }
}

TEST(StreamToMemory, FailureLeavesAStream) {
  const Bytes bytes = make_noise(5 * kWindow);
  const auto attempt = [&](const StreamOptions& options) {
    MemoryStream stream(bytes, options);
    const DecInfoPtr info(
        TOVEKDORV_CreateDecInfoWithStream(&stream, 0, stream.read, nullptr, nullptr, 0, 0));
    OwnedReader reader;
    // An injected fault may already strike the creation or the opening; both count as not loaded.
    if (!info || reader.open(*info->io) != OwnedReader::Opened::kOk) return false;
    const bool loaded = load_stream_into_memory(reader);
    EXPECT_EQ(info->io->type, loaded ? XJPEG_IO_OWNED_MEMORY : XJPEG_IO_STREAM);
    return loaded;
  };
  EXPECT_FALSE(attempt({.fail_at = 3 * kWindow + 1}));
  for_each_fault(Resource::kMemory, [&](const InjectedFault& fault) {
    const bool loaded = attempt({});
    // Loading must succeed exactly when the fault was not reached.
    EXPECT_NE(loaded, fault.struck());
  });
}

TEST(Markers, AreFoundAcrossWindowsAndBehindFillBytes) {
  // SOI straddles the end of the first window, after 0xD8 bytes that lack an 0xFF. The pair 0xFF
  // 0x00 is reported as code 0x00, and the fill run outlasts a window. Length 4 hides the EOI in
  // two payload bytes, length 1 cannot cover its own field, and the last 0xFF has no code.
  const Bytes bytes = Bytes(kWindow - 1, 0xD8) + Bytes{0xFF, 0xD8, 7, 0xFF, 0x00} +
                      Bytes(2 * kWindow, 0xFF) +
                      Bytes{0xFE, 0, 4, 0xFF, 0xD9, 0xFF, 0xE0, 0, 1, 0xFF};
  for (InputKind kind : kAllInputs) {
    SCOPED_TRACE(name_of(kind));
    const AnyInput input(bytes, kind);
    OwnedReader reader = input.reader();
    EXPECT_TRUE(find_soi(reader));
    EXPECT_EQ(reader.offset(), kWindow + 1u);
    EXPECT_EQ(next_marker(reader), 0x00);
    EXPECT_EQ(next_marker(reader), 0xFE);
    EXPECT_TRUE(skip_segment(reader));
    EXPECT_EQ(next_marker(reader), 0xE0);
    EXPECT_FALSE(skip_segment(reader));
    EXPECT_EQ(next_marker(reader), std::nullopt);
  }
}

}  // namespace
}  // namespace xjpeg::testing
