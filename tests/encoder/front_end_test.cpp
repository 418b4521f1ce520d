// The whole-picture forms: that they agree, what they refuse, and how they fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "encoder/baseline.h"
#include "encoder/encode_support.h"
#include "encoder/pool.h"
#include "encoder/progressive/passes.h"
#include "pixel/format.h"
#include "platform/codec_error.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/log_capture.h"

namespace xjpeg::testing {
namespace {

// Each form gives its output, or nothing when it reports a failure.
using Form = std::function<Bytes(RawInfo raw, int quality)>;

// Adapts a call that writes to a path. A zero result becomes empty Bytes, which is how the tests
// below recognise a refusal or failure. The file is read back before the TempFile goes out of
// scope.
Form to_file(int (*call)(const RawInfo*, const char*, int32_t)) {
  return [call](RawInfo raw, int quality) {
    const TempFile file;
    return call(&raw, file.path(), quality) ? file.bytes() : Bytes{};
  };
}

// Adapts a call that takes a buffer pointer and a size, both of which it may replace. The
// arguments are captured by value because the returned function outlives them in kForms.
template <class Call>
Form to_buffer(Call call, int capacity) {
  return [=](RawInfo raw, int quality) {
    Output out(capacity);
    // Under fault injection the Output's own allocation can fail, so the call is made only when
    // the starting buffer really has the stated capacity. With a capacity of 0 a null pointer is
    // acceptable.
    return out.size == capacity && (out.data || !capacity) &&
                   call(&raw, &out.data, &out.size, quality)
               ? out.bytes()
               : Bytes{};
  };
}

Bytes to_stream(RawInfo raw, int quality) {
  Bytes jpeg;
  // The lambda captures nothing so that it converts to a plain function pointer. The destination
  // travels through the user argument instead.
  const EncWriteFn write = [](void* user, const uint8_t* bytes, uint32_t count) {
    static_cast<Bytes*>(user)->insert(static_cast<Bytes*>(user)->end(), bytes, bytes + count);
    EXPECT_LE(count, 4096u);
  };
  // Pieces that arrived before a failure are dropped here, so a half-written stream cannot pass
  // for output.
  return zem_enc_jpeg_to_stream(&raw, write, quality, &jpeg) ? jpeg : Bytes{};
}

// Puts the caller's buffer into a sink descriptor and copies the pointer and size back after the
// call, whatever its result, since the buffer may have moved while growing.
int to_given_buffer(const RawInfo* raw, uint8_t** buf, int32_t* size, int32_t quality) {
  // The descriptor says file and carries a null handle, yet the test below expects complete output
  // in the buffer. This entry point therefore must not choose its target by the type field.
  SinkDesc sink{XJPEG_SINK_FILE, nullptr, *buf, static_cast<uint32_t>(*size)};
  const int result = zem_enc_jpeg_to_buffer_full_buffer(raw, &sink, quality);
  *buf = sink.buffer;
  *size = sink.capacity;
  return result;
}

// The handle is not closed here. A small picture sent to a full device fails only at the close,
// and this form has to report that, so closing belongs to the call. A path that cannot be opened
// passes a null handle on, which must give a failure.
int to_given_file(const RawInfo* raw, const char* path, int32_t quality) {
  SinkDesc sink{XJPEG_SINK_FILE, std::fopen(path, "wb"), nullptr, 0};
  return zem_enc_jpeg_to_file_full_buffer(raw, &sink, quality);
}

// The names matter: tests select forms by the "baseline" prefix or by the exact name. The starting
// capacities of 1, 0 and 3 bytes hold no whole picture, so each buffer form has to grow its
// buffer.
const std::map<std::string, Form> kForms = {
    {"file", to_file(TOVEKDORV_EncodeJpegToFile)},
    {"buffer", to_buffer(TOVEKDORV_EncodeJpegToBuffer, 1)},
    {"strips to file", to_file(DBG_TOVEKDORV_PEncodeJpegToFile)},
    {"strips to buffer", to_buffer(TOVEKDORV_PEncodeJpegToBuffer, 0)},
    {"baseline stream", to_stream},
    {"baseline given buffer", to_buffer(to_given_buffer, 3)},
    {"baseline given file", to_file(to_given_file)},
};

TEST(EncoderForms, AllGiveTheSameBytes) {
  for (const PixelFormat format : kInputFormats) {
    for (const Size size : {Size{61, 577}, {19, 512}, {7, 511}}) {
      const Input input(format, size);
      const Bytes expected = encode(input.raw);
      // Without this check, a run in which every encode failed would compare empty with empty and
      // pass.
      ASSERT_FALSE(expected.empty());
      for (const auto& [name, form] : kForms) {
        EXPECT_EQ(form(input.raw, 90), expected) << name << ", " << input.name();
      }
    }
  }
}

// The baseline forms must give nothing for a progressive record, while the others must agree with
// the reference encode byte for byte.
TEST(EncoderForms, ProgressiveIsWrittenOrRefused) {
  const Input input(XJPEG_RGBA8888, {40, 520}, Content::kNoise);
  const Bytes expected = encode(progressive(input.raw), 100);
  for (const auto& [name, form] : kForms) {
    EXPECT_EQ(form(progressive(input.raw), 100), name.starts_with("baseline") ? Bytes{} : expected)
        << name;
  }
}

TEST(EncoderForms, ANegativeQualityIsTheLowestOnlyWhereItIsClampedFirst) {
  const Input input(XJPEG_I420, {16, 512});
  for (const auto& [name, form] : kForms) {
    // A quality of -5 acts as 1 in these two forms but as 100 in the others. For 0 and 101 all
    // forms agree, on 1 and 100.
    const bool clamps = name == "file" || name == "buffer";
    EXPECT_EQ(form(input.raw, -5), encode(input.raw, clamps ? 1 : 100)) << name;
    EXPECT_EQ(form(input.raw, 0), encode(input.raw, 1)) << name;
    EXPECT_EQ(form(input.raw, 101), encode(input.raw, 100)) << name;
  }
}

TEST(EncoderForms, NoCapacityIsOverrun) {
  const Input input(XJPEG_I444, {16, 16}, Content::kNoise);
  for (const RawInfo& raw : {input.raw, progressive(input.raw)}) {
    const Bytes expected = encode(raw, 100);
    // Steps of 7 put the end of the buffer at many different places in the header and the coded
    // data, and the last 1000 bytes of the range cover buffers that are already large enough.
    for (uint32_t capacity = 0; capacity < expected.size() + 1000; capacity += 7) {
      Output out(capacity);
      const EncOption option{100, nullptr, 0};
      // The size goes in as the capacity and comes out as the number of bytes written, so a
      // separate copy is passed for each attempt.
      uint32_t size = capacity;
      ASSERT_TRUE(zem_enc_jpeg_to_buffer_ex(&raw, &out.data, &size, &option));
      ASSERT_EQ(Bytes(out.data, out.data + size), expected) << capacity;
    }
  }
}

// Sanitizers do not see the vector coder's stores, but a guard page does.
TEST(EncoderForms, TheLongestBlockFitsTheRoomKeptForIt) {
  alignas(32) int16_t block[kBlockSize];
  std::ranges::fill(block, 1023);  // the longest codes, and almost nothing but stuffed bytes
  int16_t* const blocks[] = {block};
  const enc::Encoder je = make_record(Input(XJPEG_GRAY8, {8, 8}).raw);
  const GuardedBuffer staging(enc::kStagingBytes);
  for (size_t room = 0; room < 600; ++room) {
    je->dest = enc::EncDest::staged(XJPEG_SINK_STREAM, nullptr, {staging.data(), staging.size()});
    je->dest.write = [](void*, const uint8_t*, uint32_t) {};
    // Moves the write position forward until just `room` bytes are left, so the loop tries each
    // amount of free space from 0 to 599.
    je->dest.writer.next += staging.size() - room;
    ASSERT_TRUE(enc::__zem_jpeg_enc_encode_1mcu_blk(je.get(), blocks));
    // The block has to take more than 300 bytes. With a room of 100, for instance, the total must
    // pass the staging size by over 200, which is possible only if the staged bytes were handed on
    // along the way.
    ASSERT_GT(je->dest.total(), staging.size() - room + 300);
  }
}

// Compares the sum of all pool slots for 16 and 1600 rows of the same width. Anything allocated
// for the whole picture, such as stored coefficients, would make the two differ.
TEST(EncoderForms, BaselineMemoryDoesNotGrowWithTheHeight) {
  const auto bytes_held = [](int height) {
    size_t bytes = 0;
    const enc::Encoder je = make_record(Input(XJPEG_RGBA8888, {32, height}).raw);
    for (const auto& slot : je->pool.slots) bytes += slot.size();
    return bytes;
  };
  EXPECT_EQ(bytes_held(1600), bytes_held(16));
}

TEST(EncoderForms, TheMemorySinkGrowsGeometrically) {
  enc::EncDest dest;
  int growths = 0;
  // Reaching 4,000,000 bytes takes 4000 pieces. Growing by one piece at a time would mean 4000
  // reallocations and quadratic copying, so the limit of 11 holds only if the capacity is
  // multiplied at each step.
  for (const Bytes piece(1000); dest.offset() < 4'000'000;) {
    const uint32_t before = dest.capacity;
    dest.append(piece);
    growths += dest.capacity != before;
  }
  EXPECT_LE(growths, 11);
  // The test releases the buffer itself, so growth has to keep to the malloc family.
  std::free(dest.buffer);
}

TEST(EncoderForms, RefuseWhatTheyCannotEncodeAndTouchNoFile) {
  const Input input(XJPEG_RGBA8888, {4, 520});
  // Each entry spoils one property of a record that is otherwise good. The last one moves the
  // pixel pointer into two separate planes, which an interleaved format cannot use.
  const std::function<void(RawInfo&)> spoilers[] = {
      [](RawInfo& raw) { raw.format = XJPEG_ARGB8888; },
      [](RawInfo& raw) { raw.format = XJPEG_RGB565A8; },
      [](RawInfo& raw) { raw.format = XJPEG_RGB565_ALT; },
      [](RawInfo& raw) { raw.width = 0; },
      [](RawInfo& raw) { raw.width = INT32_MAX; },
      [](RawInfo& raw) { raw.height = -1; },
      [](RawInfo& raw) { raw.height = 50000; },
      [](RawInfo& raw) { raw.plane0 = raw.plane1 = std::exchange(raw.pixels, nullptr); },
  };
  for (const auto& spoil : spoilers) {
    // A fresh copy keeps the spoilers from piling up, so each refusal has a single cause.
    RawInfo raw = input.raw;
    spoil(raw);
    for (const auto& [name, form] : kForms) EXPECT_EQ(form(raw, 90), Bytes{}) << name;
    // Opening a file for writing would empty it at once. The three bytes survive only if the
    // record is checked before the file is opened.
    const TempFile precious(Bytes{1, 2, 3});
    EXPECT_FALSE(TOVEKDORV_EncodeJpegToFile(&raw, precious.path(), 90));
    EXPECT_FALSE(DBG_TOVEKDORV_PEncodeJpegToFile(&raw, precious.path(), 90));
    EXPECT_EQ(precious.bytes(), (Bytes{1, 2, 3}));
  }
  const EncOption option{90, nullptr, 0};
  EXPECT_FALSE(zem_enc_jpeg_to_stream_ex(&input.raw, nullptr, &option, nullptr));
  // A side of 49999 is still accepted, which together with the refusal of 50000 fixes the limit
  // from both sides.
  EXPECT_FALSE(encode(Input(XJPEG_GRAY8, {49999, 1}).raw).empty());
}

TEST(EncoderForms, ARefusalIsLoggedFromTheInsideOut) {
  Input input(XJPEG_GRAY8, {8, 8});
  input.raw.width = 50000;
  const LogCapture log;
  // A capacity of 100 is below the least size, so the note about growing comes first in the log,
  // ahead of the refusal. The messages then run from the innermost function to the outermost.
  Output out(100);
  EXPECT_FALSE(TOVEKDORV_EncodeJpegToBuffer(&input.raw, &out.data, &out.size, 90));
  // After a refusal the pointer comes back null, so a caller must go by what is returned and not
  // by a copy of the pointer it kept.
  EXPECT_EQ(out.data, nullptr);
  EXPECT_EQ(log.text(),
            "[zem_enc_jpeg_to_buffer:148]"
            "[__zem_jpeg_enc_initail_setup : invalid Image size!!(2661)]\n"
            "[__zem_jpeg_enc_initiaize : __zem_jpeg_enc_initail_setup fail!!(2387)]\n"
            "[zem_enc_jpeg_to_buffer_ex : initiaize fail!!(237)]\n");
}

// A buffer below 2048 bytes is first grown to that, which the log notes.
TEST(EncoderForms, TheBufferIsGrownToTheLeastSizeFirst) {
  const Input input(XJPEG_GRAY8, {8, 8});
  const Bytes expected = encode(input.raw);
  // The two capacities lie on either side of the limit: 2047 is grown and noted, 2048 is used as
  // it is and leaves the log empty.
  for (const auto& [capacity, note] :
       {std::pair{2047, "[zem_enc_jpeg_to_buffer:148]"}, std::pair{2048, ""}}) {
    const LogCapture log;
    Output out(capacity);
    ASSERT_TRUE(zem_enc_jpeg_to_buffer(&input.raw, &out.data, &out.size, 90)) << capacity;
    EXPECT_EQ(out.bytes(), expected) << capacity;
    EXPECT_EQ(log.text(), note) << capacity;
  }
}

TEST(EncoderForms, NullArgumentsSetTheErrorWord) {
  Input input(XJPEG_GRAY8, {8, 512});
  RawInfo* raw = &input.raw;
  RawInfo empty{};
  Output out(100), none;
  // Pairs the number that must end the log with the call that causes it. Different numbers tell
  // apart which argument was found missing, and in what order the checks run.
  const std::pair<int, std::function<int()>> calls[] = {
      {626, [&] { return TOVEKDORV_EncodeJpegToFile(raw, nullptr, 90); }},
      {637, [&] { return TOVEKDORV_EncodeJpegToFile(&empty, "", 90); }},
      {733, [&] { return DBG_TOVEKDORV_PEncodeJpegToFile(nullptr, "", 90); }},
      {733, [&] { return DBG_TOVEKDORV_PEncodeJpegToFile(raw, nullptr, 90); }},
      {1233, [&] { return TOVEKDORV_EncodeJpegToBuffer(raw, nullptr, &out.size, 90); }},
      {1240, [&] { return TOVEKDORV_EncodeJpegToBuffer(raw, &none.data, &none.size, 90); }},
      {1251, [&] { return TOVEKDORV_EncodeJpegToBuffer(&empty, &out.data, &out.size, 90); }},
      {1260, [&] { return TOVEKDORV_EncodeJpegToBuffer(raw, &out.data, nullptr, 90); }},
      {1316, [&] { return TOVEKDORV_PEncodeJpegToBuffer(raw, nullptr, &out.size, 90); }},
      {1316, [&] { return TOVEKDORV_PEncodeJpegToBuffer(raw, &out.data, nullptr, 90); }},
  };
  for (const auto& [number, call] : calls) {
    const LogCapture log;
    // Cleared on each pass so that the code left by the previous call cannot satisfy this check.
    debug_DorvCodecError = 0;
    EXPECT_FALSE(call());
    zem_SetError(1);
    EXPECT_EQ(debug_DorvCodecError, XJPEG_CODEC_ERROR_NULL);
    EXPECT_TRUE(log.text().ends_with(":" + std::to_string(number) + "]")) << log.text();
  }
}

TEST(EncoderForms, BandsThatWouldNotJoinAreRefused) {
  Input input(XJPEG_I420, {32, 48});
  // Describes some rows of the 48-row picture. The pixel pointer stays at the top of the whole
  // picture and bandStartRow says where the band begins; the two flags tell whether other bands
  // come before or after it.
  const auto band = [&](int start, int rows) {
    RawInfo raw = input.raw;
    raw.bandMode = 1;
    raw.height = rows;
    raw.fullHeight = 48;
    raw.bandStartRow = start;
    raw.continuation = start != 0;
    raw.moreBands = start + rows < 48;
    return raw;
  };
  Bytes joined = encode(band(0, 32));
  std::ranges::copy(encode(band(32, 16)), std::back_inserter(joined));
  EXPECT_EQ(joined, encode(input.raw));
  // In order: a band that ends inside a 16-row MCU with more to follow, one that starts inside an
  // MCU, one that runs past row 48, one that starts above the picture, and a progressive one.
  for (const RawInfo& raw :
       {band(0, 24), band(8, 40), band(32, 32), band(-16, 16), progressive(band(0, 16))}) {
    EXPECT_EQ(encode(raw), Bytes{}) << raw.bandStartRow << " + " << raw.height;
  }
}

// Each band is eight restart intervals long, so RST7 is right without knowing the start row.
TEST(EncoderForms, EveryLaterBandOpensWithARestartMarker) {
  // The picture is one block wide, and a 64-row band has eight block rows of one block each. The
  // marker that opens the second band follows the eighth interval, and since numbering starts at 0
  // it is RST7.
  const Input input(XJPEG_GRAY8, {8, 128});
  RawInfo band = input.raw;
  band.height = 64;
  band.fullHeight = 128;
  band.bandMode = band.moreBands = 1;
  Bytes joined = encode(band);
  // Here the pixel pointer itself moves down 64 rows of 8 bytes and bandStartRow stays 0, unlike
  // in the test above.
  band.pixels += 8 * 64;
  // Turns a first band with more to follow into a last band that continues another.
  std::swap(band.continuation, band.moreBands);
  std::ranges::copy(encode(band), std::back_inserter(joined));
  EXPECT_EQ(joined, encode(input.raw));
}

TEST(EncoderForms, StripsTakeANegativeCapacityAsNone) {
  Input input(XJPEG_GRAY8, {8, 512});
  // The one-byte allocation is real, but the size handed over says -1. The call must neither read
  // that as a huge unsigned capacity nor refuse it.
  Output out(1);
  out.size = -1;
  ASSERT_TRUE(TOVEKDORV_PEncodeJpegToBuffer(&input.raw, &out.data, &out.size, 90));
  EXPECT_EQ(out.bytes(), encode(input.raw));
}

TEST(EncoderForms, AFullDeviceIsAFailure) {
  // The small picture fails only when the file is closed.
  for (const Size size : {Size{8, 8}, {200, 520}}) {
    const Input input(XJPEG_I420, size, Content::kNoise);
    for (const RawInfo& raw : {input.raw, progressive(input.raw)}) {
      for (const auto call :
           {TOVEKDORV_EncodeJpegToFile, DBG_TOVEKDORV_PEncodeJpegToFile, to_given_file}) {
        EXPECT_FALSE(call(&raw, "/dev/full", 90));
        EXPECT_FALSE(call(&raw, "/no/such/folder/picture.jpg", 90));
      }
    }
  }
}

TEST(EncoderForms, AnyAllocationMayFail) {
  Input input(XJPEG_RGBA8888, {8, 512}, Content::kNoise);  // outgrows the first buffer of any form
  ExifInfo exif{};
  input.raw.exif = &exif;
  for (const RawInfo& raw : {input.raw, progressive(input.raw)}) {
    const Bytes expected = encode(raw, 100);
    for (const auto& [name, form] : kForms) {
      // The init-capture gives the lambda an ordinary reference, because not every compiler
      // accepts a structured binding in a default capture.
      const auto attempt = [&, &form = form](const InjectedFault&) {
        const Bytes jpeg = form(raw, 100);
        // One allocation fails and later ones succeed again, so an encoder that missed the failure
        // could carry on and return damaged data. Only the exact bytes or nothing will do.
        EXPECT_TRUE(jpeg.empty() || jpeg == expected);
      };
      for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);
    }
  }
}

// When a thread cannot be started its strip still has to be coded, and the bytes must not depend
// on who coded it.
TEST(EncoderForms, StripsAreEncodedEvenWithoutThreads) {
  const Input input(XJPEG_NV21, {16, 512});
  for (const char* name : {"strips to file", "strips to buffer"}) {
    for_each_fault(Resource::kThreads, [&](const InjectedFault&) {
      EXPECT_EQ(kForms.at(name)(input.raw, 90), encode(input.raw)) << name;
    });
  }
}

TEST(EncoderPool, ServesAHundredAlignedBlocks) {
  const enc::Encoder je(make_owned<JEInfo>().release());
  for (uint32_t i = 0; i < 100; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(enc::__zem_enc_fake_malloc(je.get(), i));
    ASSERT_NE(address, 0u);
    // Rounding up leaves only a multiple of 32 unchanged, so equality proves the alignment. The
    // low 32 bits are enough for this.
    EXPECT_EQ(enc::xjpeg_round_up_pow2(address, 32), static_cast<uint32_t>(address));
  }
  // The pool has 100 places, so the next request gets null, however small it is.
  EXPECT_EQ(enc::__zem_enc_fake_malloc(je.get(), 1), nullptr);
}

TEST(EncoderArithmetic, RoundsUpwardsOnBothSidesOfZero) {
  // The pair -6, -6 is the telling one: the usual (value + 2) / 3 * 3 would give -3, because
  // integer division truncates towards zero.
  for (const auto& [value, rounded] : {std::pair{5, 6}, {6, 6}, {-5, -3}, {-6, -6}}) {
    EXPECT_EQ(enc::xjpeg_round_up(value, 3), rounded);
  }
}

TEST(RawInfoRecord, HoldsWhatTheEncoderReads) {
  for (const PixelFormat format : kInputFormats) {
    RawInfo* raw = TOVEKDORV_CreateRawInfo(7, 5, format);
    Input cleared(format, {7, 5});
    // A new record must hold zeroed pixels, so its encode is compared with that of an input
    // cleared by hand.
    std::memset(cleared.pixels.data(), 0, cleared.pixels.size());
    EXPECT_EQ(encode(*raw), encode(cleared.raw));
    TOVEKDORV_DestroyRawInfo(raw);
  }
  TOVEKDORV_DestroyRawInfo(nullptr);
}

TEST(RawInfoRecord, ReportsBadSizesAndFormats) {
  debug_DorvCodecError = 0;
  EXPECT_EQ(TOVEKDORV_CreateRawInfo(50001, 10, XJPEG_RGB565), nullptr);
  // A width of 50001 is refused without setting the error word, whereas a width of 0 does set it.
  // This check has to come before the second call.
  EXPECT_EQ(debug_DorvCodecError, 0);
  EXPECT_EQ(TOVEKDORV_CreateRawInfo(0, 10, XJPEG_RGB565), nullptr);
  EXPECT_EQ(debug_DorvCodecError, XJPEG_CODEC_ERROR_SIZE);
  // Where size_t has 32 bits, 32768 * 32769 * 4 bytes wraps round to 131072. Without an overflow
  // check, a far too small buffer would be allocated.
  if (sizeof(size_t) == 4) {
    EXPECT_EQ(TOVEKDORV_CreateRawInfo(32768, 32769, XJPEG_RGBA8888), nullptr);
  }
  // An unknown format is reported but not refused: the record comes back as RGB565 and still has
  // to be destroyed.
  RawInfo* raw = TOVEKDORV_CreateRawInfo(10, 10, 12);
  EXPECT_EQ(raw->format, XJPEG_RGB565);
  EXPECT_EQ(debug_DorvCodecError, XJPEG_CODEC_ERROR_FORMAT);
  TOVEKDORV_DestroyRawInfo(raw);
}

}  // namespace
}  // namespace xjpeg::testing
