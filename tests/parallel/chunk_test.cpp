// The chunk-parallel decode gives the plain loop's result, and really lives off its scanners.
#include <gtest/gtest.h>

#include "decoder/control/parallel/chunk_decode.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/entropy/dual_pass.h"
#include "decoder/entropy/scan_data.h"
#include "parallel/fixtures.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

// A stream cannot be opened again, so it always takes the plain loop.
std::optional<Bytes> in_plain_loop(const Bytes& jpeg, Size size,
                                   PixelFormat format = XJPEG_RGBA8888) {
  return Record(jpeg, format, 0, InputKind::kStream).decode(size);
}

// The part of the picture's MCUs that came from the scanners' records rather than from decoding
// them again. The leading 1.0 keeps the division from being done in integers.
double share_from_records(const Pass& pass) {
  return 1.0 * pass->dual.mcus_taken / (pass->scan.mcus.width * pass->scan.mcus.height);
}

// Calls the chunk decode directly, so that a test sees its status and can look at the pass
// afterwards. The default row limit lies beyond any picture here, which means to the end.
DecodeStatus in_chunks(const Pass& pass, int rows = INT32_MAX) {
  return DORVJ_Decode_Dualcore_8to1_NoWait(pass->dec_info, nullptr, pass.get(), rows);
}

// Over 1.5 MiB of data, so that every scanner gets a second chunk.
constexpr Size kLongEighth{160, 128};
const Bytes& long_file() {
  static const Bytes jpeg = noise_file({.quality = 85}, {1280, 1024});
  return jpeg;
}

// Each file is 800 x 576, so 100 x 72 is the exact eighth and 75 x 54 is three quarters of that.
// Files with an odd index are read from a path and the others from memory, which covers both kinds
// of input.
TEST(Chunks, FallIntoStepWithEverySampling) {
  const JpegOptions kinds[] = {
      {.quality = 80},
      {.sampling = k422, .quality = 88, .optimize = true},
      {.sampling = k420, .quality = 92},
      {.color = FixtureColor::kGray, .sampling = k420, .quality = 92},
  };
  for (const JpegOptions& options : kinds) {
    const ptrdiff_t index = &options - kinds;
    const Bytes jpeg = padded_file(options, {800, 576});
    // An eighth exactly, and one that the eighth is resampled to.
    for (const Size size : {Size{100, 72}, Size{75, 54}}) {
      for (const PixelFormat format : kOutputFormats) {
        SCOPED_TRACE(::testing::Message() << "kind " << index << ", " << size.width << "x"
                                          << size.height << ", format " << format);
        const Record record(jpeg, format, 0, index % 2 ? InputKind::kPath : InputKind::kMemory);
        const Pass pass(record, size);
        // The status may be kEnd or kAgain here; the pixels below show whether the picture is
        // complete.
        ASSERT_NE(in_chunks(pass), DecodeStatus::kError);
        EXPECT_TRUE(pass.pixels() == in_plain_loop(jpeg, size, format));
        EXPECT_GT(share_from_records(pass), 0.5) << "three of the four chunks have a scanner";
      }
    }
  }
}

TEST(Chunks, ScannersGoOnToFurtherChunks) {
  const Record record(long_file());
  const Pass pass(record, kLongEighth);
  ASSERT_EQ(in_chunks(pass), DecodeStatus::kEnd);
  EXPECT_TRUE(pass.pixels() == in_plain_loop(long_file(), kLongEighth));
  EXPECT_GT(share_from_records(pass), 0.8);
}

// The same decode runs once for each way a thread can fail to start, and the pixels must match
// every time. The count of three also shows that the plain entry point really took the threaded
// path.
TEST(Chunks, ServeThePlainEntryPointWhateverFails) {
  const auto expected = in_plain_loop(large_file(), kEighth);
  const Record record(large_file());
  EXPECT_EQ(count_threads([&] { EXPECT_TRUE(record.decode(kEighth) == expected); }), 3);
  // After a failed allocation there are two allowed outcomes: the exact picture, with the error
  // word clear, or no picture at all. The second is accepted only if the fault was really struck,
  // so a decode cannot fail for some other reason unnoticed.
  const auto attempt = [&](const InjectedFault& fault) {
    const auto pixels = record.decode(kEighth);
    EXPECT_TRUE(pixels == expected || (!pixels && fault.struck()));
    EXPECT_TRUE(!pixels || gTOVEKDORV_Error == XJPEG_ERROR_NONE);
  };
  for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);
}

// Runs one request on two records of the same file, of which the one opened as kFile gives the
// expected bytes. The threaded record serves every attempt of count_threads, so a run must leave
// it fit for the next.
TEST(Chunks, ServeRectanglesSmallerScalesAndResumePoints) {
  const auto compare = [](const char* name,
                          const std::function<std::optional<Bytes>(Record&)>& run) {
    Record threaded(large_file());
    Record plain(large_file(), XJPEG_RGBA8888, 0, InputKind::kFile);
    const auto expected = run(plain);
    ASSERT_TRUE(expected) << name;
    EXPECT_EQ(count_threads([&] { EXPECT_TRUE(run(threaded) == expected) << name; }), 3) << name;
  };
  compare("rectangle", [](Record& record) {
    record.select({17, 30, 41, 33});
    return record.decode(kEighth);
  });
  // The picture is 563 x 579, and a sixteenth of that is 35 x 36 after rounding down. The scale is
  // checked first, because another scale could give the right pixels without testing this one.
  compare("1/16", [](Record& record) {
    record->dec_mode = XJPEG_MODE_SMALLER;
    const Pass pass(record, {35, 36});
    EXPECT_EQ(pass->geometry.scale.scale_code, kSixteenthScale);
    return in_chunks(pass) == DecodeStatus::kError ? std::nullopt : std::optional(pass.pixels());
  });
  // The raw bytes of each resume point are put behind the pixels, so that the one comparison
  // covers both.
  compare("resume points", [](Record& record) {
    record->mid_point_count = XJPEG_MAX_MID_POINTS;
    auto bytes = record.decode(kEighth);
    for (const MidPoint* point : record->mid_points) {
      bytes->insert(bytes->end(), reinterpret_cast<const uint8_t*>(point),
                    reinterpret_cast<const uint8_t*>(point + 1));
    }
    return bytes;
  });
}

TEST(Chunks, TreatDamageAsThePlainLoopDoes) {
  const Bytes& jpeg = large_file();
  // 0xFF 0xD9 is an end-of-image marker in the middle of the data, and 0xFF 0xD0 a restart marker
  // in a file without restarts. The other two files simply stop early.
  std::vector<Bytes> damaged = {overwritten(jpeg, 0.6, {0xFF, 0xD9}),
                                overwritten(jpeg, 0.1, {0xFF, 0xD0}), truncated(jpeg, 0.78),
                                truncated(jpeg, 0.9)};
  Bytes ones;  // the largest differences, which drive the DC terms out of range
  // The zero after 0xFF is byte stuffing, so the reader takes 0xFF as data and not as the start of
  // a marker. The 600 rounds make 2400 bytes in the file, of which 1800 are data.
  for (int i = 0; i < 600; ++i) ones.insert(ones.end(), {0xFF, 0x00, 0x7F, 0xFA});
  std::vector<Bytes> noisy;
  for (const double place : {0.3, 0.495, 0.95}) {
    damaged.push_back(overwritten(jpeg, place, ones));
    Bytes noise = make_noise(3000);
    // Without 0xFF the noise cannot form a marker, so it damages only the entropy-coded data.
    std::ranges::replace(noise, 0xFF, 0xFE);
    noisy.push_back(overwritten(jpeg, place, noise));
  }
  size_t failures = 0;
  for (const Bytes& file : damaged) {
    const auto expected = in_plain_loop(file, kEighth);
    // Two empty results count as equal, so the chunks must also fail on just those files on which
    // the plain loop fails.
    EXPECT_TRUE(Record(file).decode(kEighth) == expected) << &file - damaged.data();
    failures += !expected;
  }
  // The plain loop fails on a DC term out of range, but the chunks take any: here those of noise.
  for (const Bytes& file : noisy) {
    const auto expected = in_plain_loop(file, kEighth);
    const auto chunked = Record(file).decode(kEighth);
    // The chunks must give a picture for these files in any case. It is compared only if the plain
    // loop has one too.
    EXPECT_TRUE(chunked && (!expected || chunked == expected)) << &file - noisy.data();
    failures += !expected;
  }
  // Guards the test's own inputs. There are 7 damaged and 3 noisy files, so the plain loop has to
  // fail on 2 to 7 of the 10; otherwise one of the two outcomes would hardly be tried.
  EXPECT_GT(failures, 1u);
  EXPECT_LT(failures, damaged.size() + noisy.size() - 2);
}

TEST(Chunks, StopAtTheAskedRowOrWhenCancelled) {
  const Record record(large_file());
  const Pass pass(record, kEighth);
  // The limit of 46 lies inside a picture of 72 rows, and the pass must stop exactly there,
  // neither short of it nor at the end of a chunk.
  EXPECT_NE(in_chunks(pass, 46), DecodeStatus::kError);
  EXPECT_EQ(pass->output.rows_written, 46);

  // The callback still returns 1 when it sets the cancel word, so the word alone has to stop the
  // decode. No later call may report more than 40 rows.
  record->check_fn = [](DecInfo* info, uint32_t rows) -> uint32_t {
    EXPECT_LE(rows, 40u);
    if (rows == 40) store_shared(info->cancel, XJPEG_CANCELLED);
    return 1;
  };
  EXPECT_FALSE(record.decode(kEighth));
}

TEST(Chunks, TheEighthPassSkipsThroughTheRecordsAndWritesNothing) {
  const Record record(large_file());
  record->eighth_pass = 1;
  const Pass pass(record, kEighth);
  ASSERT_NE(in_chunks(pass), DecodeStatus::kError);
  EXPECT_GT(share_from_records(pass), 0.55);
  // A new guarded buffer of the same size holds nothing but the fill pattern, so equality means
  // that no pixel was written.
  EXPECT_EQ(pass.pixels(), GuardedBuffer(pass.pixels().size()).bytes());
}

// Only the number of bytes and the frame size matter here. The real picture is 64 x 48 and stays
// at the front, while resize appends zeros; the sizes must therefore rise from case to case. The
// interval is set before the progressive frame is turned down, which is why it can be read after
// kAgain.
TEST(Chunks, GrowWithTheBytesOfALargePicture) {
  Bytes jpeg = make_jpeg({.width = 64, .height = 48, .progressive = true});
  for (const auto& [bytes, interval] :
       {std::pair{1'000'000, 12}, {2'000'000, 15}, {9'000'000, 47}}) {
    jpeg.resize(bytes);
    const Record record(jpeg);
    const Pass pass(record, {8, 6});
    // Changed after the pass is set up, so that its buffers stay as small as the 8 x 6 output
    // needs.
    pass->frame.size = {4000, 3000};
    EXPECT_EQ(in_chunks(pass), DecodeStatus::kAgain) << "a progressive frame is not decoded";
    EXPECT_EQ(xjpeg_get_multiscan_interval(record.get()), interval);
  }
}

// The master does not wait for these scanners, so here the progress check does.
TEST(Chunks, TheFixedFormTakesWhatItsScannersHave) {
  const Record record(long_file());
  record->check_fn = [](DecInfo*, uint32_t rows) -> uint32_t {
    if (rows == 0) TOVEKDORV_OsSleep(100'000);
    return 1;
  };
  const auto expected = in_plain_loop(long_file(), kLongEighth);
  double share = 0;
  // Each attempt takes a new pass over the same record. The best share of all attempts is kept,
  // because one whose scanner did not start may have no records to take.
  const auto attempt = [&] {
    const Pass pass(record, kLongEighth);
    EXPECT_EQ(DORVJ_Decode_Dualcore_8to1(record.get(), nullptr, pass.get(), INT32_MAX),
              DecodeStatus::kEnd);
    EXPECT_TRUE(pass.pixels() == expected);
    share = std::max(share, share_from_records(pass));
  };
  EXPECT_EQ(count_threads(attempt), 2);
  EXPECT_GT(share, 0);
}

// The table has room for two records, so the first call returns 1 and the later ones 0. The last
// record's position equals the reader's, which shows that the calls after the table was full read
// no further.
TEST(DualPass, ThePrePassStopsWithItsTable) {
  const Record record(make_jpeg());
  const Pass pass(record, {8, 6});
  ASSERT_TRUE(pass->dual.table.allocate(2));
  for (const int result : {1, 0, 0}) EXPECT_EQ(DORVJ_DecodeMcuDualDecodeDC(pass.get()), result);
  EXPECT_EQ(pass->dual.count, 2u);
  EXPECT_EQ(pass->dual.table[1].position, take_snapshot(*pass.get()).position);
}

TEST(DualPass, AScanWithoutRecordsGoesToTheEndOfTheData) {
  const Bytes jpeg = make_jpeg({.restart_interval = 5});
  const Record record(jpeg);
  const Pass pass(record, {8, 6});
  // The null pointer stands where the records would go, so the scan just reads on, past the
  // restart markers between its intervals.
  ChunkTask task{pass.get(), nullptr, record.get(), {}};
  EXPECT_EQ(scan_jpeg_mid_point(&task), 0);
  // The last two bytes of the file are its end-of-image marker, and the reader stops in front of
  // it.
  EXPECT_EQ(take_snapshot(*pass.get()).position, jpeg.size() - 2);
}

TEST(DualPass, TheFullSizeDecoderShiftsDcTermsAndHonoursARun) {
  const Bytes jpeg = make_jpeg({.restart_interval = 2});
  const Record plain_record(jpeg), dual_record(jpeg);
  const Pass plain(plain_record, {64, 48}), dual(dual_record, {64, 48});
  using Mcu = std::array<std::array<Block, kBlockSize>, 3>;
  const auto next = [](McuDecodeFn decode, const Pass& pass) {
    Mcu mcu{};
    Block* blocks[] = {mcu[0].data(), mcu[1].data(), mcu[2].data()};
    EXPECT_EQ(decode(pass.get(), blocks), 1);
    return mcu;
  };
  // With Al at 2 the DC terms are shifted left by two bits, hence the factor 4 below. The AC terms
  // must stay as the plain decoder gives them.
  dual->scan.header.Al = 2;
  for (int i = 0; i < 5; ++i) {
    Mcu expected = next(DORVJ_DecodeMcu, plain);
    for (auto& block : expected) block[0] *= 4;
    EXPECT_EQ(next(DORVJ_DecodeMcu_1to1_dual, dual), expected);
  }
  // A run of 4 covers the three blocks of this MCU, which stay zero, and leaves 1. Restarts come
  // after every second MCU; five have been read, so the sixth still belongs to the third interval
  // and no restart clears the run first.
  dual->entropy.progress.eob_run = 4;
  EXPECT_EQ(next(DORVJ_DecodeMcu_1to1_dual, dual), Mcu{});
  EXPECT_EQ(dual->entropy.progress.eob_run, 1);
}

}  // namespace
}  // namespace xjpeg::testing
