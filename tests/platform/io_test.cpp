// The input layer: all sources read and seek alike, and each has its own ways to fail.
#include "platform/io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/error.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/guarded_buffer.h"
#include "support/memory_stream.h"

namespace xjpeg::testing {
namespace {

// Each digit equals its own offset, so the text that a read returns also shows where it began.
const Bytes kDigits = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr int32_t kSize = 10;

using OwnedFile = std::unique_ptr<FILE, int (*)(FILE*)>;

// Keeps two results apart: an error gives "failed", the end of the input an empty string.
std::string read_text(const OwnedIo& io, int32_t count) {
  const GuardedBuffer buffer(count);
  const int32_t got = TOVEKDORV_Read_IO(io.get(), buffer.data(), count);
  return got < 0 ? "failed" : std::string(buffer.data(), buffer.data() + got);
}

int32_t seek(const OwnedIo& io, int32_t offset, int32_t whence) {
  return TOVEKDORV_Seek_IO(io.get(), offset, whence);
}

class EverySource : public ::testing::TestWithParam<IoType> {
 protected:
  // The caller owns the record and must close it before the fixture goes, as the sources belong to
  // the fixture. A size of 0 for a path or a FILE leaves it to the input layer to measure.
  IoRecord* open() {
    switch (GetParam()) {
      case XJPEG_IO_PATH:
        return TOVEKDORV_Open_IO(XJPEG_IO_PATH, temp_.path(), 0);
      case XJPEG_IO_FILE:
        return TOVEKDORV_Open_IO(XJPEG_IO_FILE, file_.get(), 0);
      case XJPEG_IO_STREAM:
        return stream_.open();
      default:
        return TOVEKDORV_Open_IO(GetParam(), memory_.data(), kSize);
    }
  }

  // Must stay above file_, whose initializer opens this path.
  TempFile temp_{kDigits};
  OwnedFile file_{std::fopen(temp_.path(), "rb"), std::fclose};
  GuardedBuffer memory_{kDigits};
  // With at most 3 bytes to a read, a request for 8 takes three calls (3 + 3 + 2), so the input
  // layer has to loop until it has them all.
  MemoryStream stream_{kDigits, {.max_read = 3, .max_skip = 2}};
};

INSTANTIATE_TEST_SUITE_P(Io, EverySource,
                         ::testing::Values(XJPEG_IO_PATH, XJPEG_IO_MEMORY, XJPEG_IO_FILE,
                                           XJPEG_IO_STREAM, XJPEG_IO_OWNED_MEMORY));

TEST_P(EverySource, ReadsInFullUntilTheEnd) {
  const OwnedIo io(open());
  EXPECT_EQ(io->size, kSize);
  EXPECT_EQ(read_text(io, 8), "01234567");
  EXPECT_EQ(read_text(io, 4), "89");
  EXPECT_EQ(read_text(io, 4), "");
  EXPECT_EQ(io->position, kSize);
}

TEST_P(EverySource, SeeksFromStartPositionAndEnd) {
  const OwnedIo io(open());
  EXPECT_EQ(seek(io, -4, XJPEG_SEEK_END), 6);
  EXPECT_EQ(read_text(io, 1), "6");
  EXPECT_EQ(seek(io, 2, XJPEG_SEEK_SET), 2);
  EXPECT_EQ(read_text(io, 1), "2");
  // Reading one byte moved the position from 2 to 3, so 5 more make 8.
  EXPECT_EQ(seek(io, 5, XJPEG_SEEK_CUR), 8);
  EXPECT_EQ(read_text(io, 1), "8");
}

TEST_P(EverySource, RefusedRequestsMoveNothing) {
  const OwnedIo io(open());
  EXPECT_EQ(read_text(io, 3), "012");
  EXPECT_EQ(seek(io, -1, XJPEG_SEEK_SET), -1);
  EXPECT_EQ(seek(io, -4, XJPEG_SEEK_CUR), -1);
  EXPECT_EQ(seek(io, -kSize - 1, XJPEG_SEEK_END), -1);
  EXPECT_EQ(seek(io, 1, XJPEG_SEEK_END), -1);
  // An unknown whence is not refused like the seeks above: it gets 3 instead of -1, and still
  // moves nothing.
  EXPECT_EQ(seek(io, 1, /*whence=*/3), 3);
  uint8_t byte;
  uint8_t* cursor = &byte;
  EXPECT_EQ(TOVEKDORV_Read_IO(io.get(), cursor, -1), -1);
  EXPECT_EQ(TOVEKDORV_Read_IO2(io.get(), &cursor, -1), -1);
  EXPECT_EQ(io->position, 3);
  EXPECT_EQ(read_text(io, 1), "3");
}

TEST_P(EverySource, FillsTheWindowUnlessTheBytesAreInMemory) {
  const OwnedIo io(open());
  uint8_t* const window = DORVJ_AllocateStreamBuffer(io.get());
  // Only XJPEG_IO_MEMORY has the caller's bytes as its window; the other types, owned memory among
  // them, get a window elsewhere.
  EXPECT_EQ(window == memory_.data(), GetParam() == XJPEG_IO_MEMORY);
  uint8_t* const expected = is_in_memory(*io) ? memory_.data() + 6 : window;

  uint8_t* cursor = window;
  seek(io, 6, XJPEG_SEEK_SET);
  ASSERT_EQ(TOVEKDORV_Read_IO2(io.get(), &cursor, XJPEG_IO_WINDOW_SIZE), 4);
  EXPECT_EQ(std::string(cursor, cursor + 4), "6789");
  EXPECT_EQ(TOVEKDORV_Read_IO2(io.get(), &cursor, XJPEG_IO_WINDOW_SIZE), 0);
  // The empty read left the cursor at the start of the four bytes: inside the source for input in
  // memory, else at the start of the window.
  EXPECT_EQ(cursor, expected);
  DORVJ_ReleaseStreamBuffer(io.get(), window);
}

TEST_P(EverySource, ReportsLackOfMemory) {
  const int allocations = for_each_fault(Resource::kMemory, [&](const InjectedFault& fault) {
    clear_decode_error();
    const OwnedIo io(open());
    EXPECT_EQ(!io, fault.struck());
    EXPECT_EQ(gTOVEKDORV_Error, io ? XJPEG_ERROR_NONE : XJPEG_ERROR_OUT_OF_MEMORY);
  });
  // Without a single allocation to fail, the loop above would have proved nothing.
  EXPECT_GT(allocations, 0);
}

TEST(Io, OpenNamesWhatIsWrong) {
  const struct {
    IoType type;
    const void* source;
    int32_t size;
    DecodeError error;
  } cases[] = {
      {XJPEG_IO_MEMORY, "x", 0, XJPEG_ERROR_EMPTY_INPUT},
      {XJPEG_IO_MEMORY, "x", -1, XJPEG_ERROR_EMPTY_INPUT},
      {XJPEG_IO_MEMORY, nullptr, 1, XJPEG_ERROR_EMPTY_INPUT},
      {XJPEG_IO_PATH, "/no/such/file", 0, XJPEG_ERROR_CANNOT_OPEN},
      {XJPEG_IO_PATH, nullptr, 0, XJPEG_ERROR_CANNOT_OPEN},
      {XJPEG_IO_FILE, nullptr, 0, XJPEG_ERROR_CANNOT_OPEN},
      {3, "x", 1, XJPEG_ERROR_UNSUPPORTED_INPUT},
      {XJPEG_IO_STREAM, "x", 1, XJPEG_ERROR_UNSUPPORTED_INPUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    clear_decode_error();
    EXPECT_FALSE(TOVEKDORV_Open_IO(c.type, c.source, c.size));
    EXPECT_EQ(gTOVEKDORV_Error, c.error);
  }
}

TEST(Io, UnknownTypeIsLeftAlone) {
  IoRecord io{};
  io.type = 3;
  uint8_t byte;
  EXPECT_EQ(TOVEKDORV_Read_IO(&io, &byte, 1), -1);
  EXPECT_EQ(TOVEKDORV_Seek_IO(&io, 0, XJPEG_SEEK_SET), -1);
  // The record is on the stack, so closing an unknown type must not free it.
  EXPECT_EQ(TOVEKDORV_Close_IO(&io), 0);
}

TEST(Io, MemoryStopsAtItsEndHoweverFarTheRequest) {
  const OwnedIo io(TOVEKDORV_Open_IO(XJPEG_IO_MEMORY, kDigits.data(), kSize));
  EXPECT_EQ(seek(io, kSize + 5, XJPEG_SEEK_SET), kSize);
  // Adding INT32_MAX to position 10 would overflow an int32_t, so the end has to be found without
  // a plain 32-bit sum.
  EXPECT_EQ(seek(io, INT32_MAX, XJPEG_SEEK_CUR), kSize);
  EXPECT_EQ(seek(io, -2, XJPEG_SEEK_CUR), 8);
  uint8_t* cursor = nullptr;
  EXPECT_EQ(TOVEKDORV_Read_IO2(io.get(), &cursor, INT32_MAX), 2);
}

TEST(Io, CallersFileIsRewoundOnlyToMeasureItAndStaysOpen) {
  const TempFile temp(kDigits);
  const OwnedFile file(std::fopen(temp.path(), "rb"), std::fclose);
  std::fseek(file.get(), 4, SEEK_SET);
  OwnedIo io(TOVEKDORV_Open_IO(XJPEG_IO_FILE, file.get(), 6));
  // With a size given, the record begins at the present offset of the FILE, 4, which becomes
  // position 0. With a size of 0, as below, all 10 bytes are measured and the offset, by then 5,
  // is kept in file_start.
  EXPECT_EQ(io->size, 6);
  EXPECT_EQ(io->position, 0);
  EXPECT_EQ(read_text(io, 1), "4");

  // The new record is opened before the old one is closed, so closing must leave the shared FILE
  // open.
  io.reset(TOVEKDORV_Open_IO(XJPEG_IO_FILE, file.get(), 0));
  EXPECT_EQ(io->size, kSize);
  EXPECT_EQ(io->file_start, 5);
  io.reset();
  EXPECT_EQ(std::fgetc(file.get()), '0');
}

TEST(Io, PathIsCopiedAndAFileTooLargeToMeasureRefused) {
  const TempFile temp(kDigits);
  // The temporary string is gone after this statement, so the record has to hold a copy.
  const OwnedIo io(TOVEKDORV_Open_IO(XJPEG_IO_PATH, std::string(temp.path()).c_str(), 0));
  EXPECT_STREQ(io->path_copy, temp.path());

  // The low 32 bits of this length are 10, so a size cut down to 32 bits would pass for kSize.
  ASSERT_EQ(truncate(temp.path(), (int64_t{1} << 32) + kSize), 0);  // sparse
  EXPECT_FALSE(TOVEKDORV_Open_IO(XJPEG_IO_PATH, temp.path(), 0));
}

TEST(Io, StreamErrorComesAfterTheGoodBytesAndIsNoPosition) {
  MemoryStream stream(kDigits, {.max_read = 2, .fail_at = 5});
  const OwnedIo io(stream.open());
  // The stream fails after 5 bytes; this read hands those over, and the error shows in the next
  // one.
  EXPECT_EQ(read_text(io, 8), "01234");
  EXPECT_EQ(read_text(io, 8), "failed");
  EXPECT_EQ(io->position, 5);
}

TEST(Io, StreamWithoutRewindAnswersZeroAndStays) {
  MemoryStream stream(kDigits, {.can_rewind = false});
  const OwnedIo io(stream.open());
  EXPECT_EQ(read_text(io, 2), "01");
  // Position 7 lies ahead, yet without a rewind the seek from the start goes nowhere: the answer
  // is 0 while the position stays at 2.
  EXPECT_EQ(seek(io, 7, XJPEG_SEEK_SET), 0);
  EXPECT_EQ(io->position, 2);
  EXPECT_EQ(read_text(io, 1), "2");
}

TEST(Io, StreamSeeksStopWhereTheStreamEnds) {
  MemoryStream stream(kDigits);
  const OwnedIo io(stream.open());
  EXPECT_EQ(seek(io, 100, XJPEG_SEEK_SET), kSize);
  EXPECT_EQ(seek(io, 100, XJPEG_SEEK_CUR), kSize);
}

TEST(Io, StreamSeeksBackEitherRewindOrFail) {
  for (const bool can_rewind : {true, false}) {
    MemoryStream stream(kDigits, {.can_rewind = can_rewind});
    const OwnedIo io(stream.open());
    EXPECT_EQ(read_text(io, kSize), "0123456789");
    // After the full read this seek goes backwards. Without a rewind it fails with -1, where a
    // seek from the start gives 0.
    EXPECT_EQ(seek(io, -3, XJPEG_SEEK_END), can_rewind ? 7 : -1) << can_rewind;
    EXPECT_EQ(read_text(io, 3), can_rewind ? "789" : "") << can_rewind;
  }
}

TEST(Io, MissingOrLyingCallbacksFail) {
  // Claims one byte more than was asked for; believing it would put the position beyond the bytes
  // that were delivered.
  const IoReadFn too_much = [](void*, void*, int32_t count) { return count + 1; };
  const IoSkipFn negative = [](void*, void*, int32_t) { return -7; };
  const IoRewindFn rewind = [](void*, void*, int32_t) { return 0; };
  for (const OwnedIo& io :
       {OwnedIo(TOVEKDORV_Open_Stream(nullptr, nullptr, nullptr, rewind, kSize)),
        OwnedIo(TOVEKDORV_Open_Stream(nullptr, too_much, negative, rewind, kSize))}) {
    EXPECT_EQ(read_text(io, 4), "failed");
    EXPECT_EQ(seek(io, 4, XJPEG_SEEK_SET), -1);
    EXPECT_EQ(io->position, 0);
  }
}

}  // namespace
}  // namespace xjpeg::testing
