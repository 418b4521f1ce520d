// The convenience API, against libjpeg-turbo and against the calls that it wraps.
#include "xjpeg/convenience.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "pixel/format.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/guarded_buffer.h"
#include "support/jpeg_fixture.h"
#include "support/log_capture.h"
#include "support/reference_decoder.h"
#include "xjpeg/encode.h"
#include "xjpeg/exif.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// Neither side is a multiple of 8 or 16, so the last blocks of each row and column are only partly
// filled (50 = 3 * 16 + 2, 34 = 2 * 16 + 2). Both are even, as the formats with halved chroma need
// for whole chroma samples.
constexpr int kWidth = 50, kHeight = 34, kQuality = 85;
// The formats that both the decode and the encode calls take. RGB565 and GRAY8 are left out and
// serve below as formats to be refused.
constexpr std::array kFrameFormats{XJPEG_I420, XJPEG_RGBA8888, XJPEG_BGRA8888,
                                   XJPEG_YUYV, XJPEG_NV21,     XJPEG_NV12};

// The output variables of a buffer encode.
struct Encoded {
  // The encoder hands over a malloc'd buffer that the caller must free. After a failed encode the
  // pointer is still null, which free accepts. An Encoded must not be copied, since both copies
  // would free the same buffer.
  ~Encoded() { std::free(data); }
  Bytes bytes() const { return {data, data + size}; }

  uint8_t* data = nullptr;
  uint32_t size = 0;
};

Bytes make_frame(PixelFormat format) { return make_noise(buffer_bytes(format, {kWidth, kHeight})); }

// Gives the bytes that the wrappers have to match. The frame is taken by value because RawInfo
// needs a pointer to writable pixels.
Bytes encode_directly(Bytes frame, PixelFormat format, Size size = {kWidth, kHeight}) {
  RawInfo raw{};
  raw.width = size.width;
  raw.height = size.height;
  raw.pixels = frame.data();
  raw.format = format;
  const TempFile file;
  EXPECT_EQ(TOVEKDORV_EncodeJpegToFile(&raw, file.path(), kQuality), 1);
  return file.bytes();
}

TEST(Convenience, DecodesFromMemoryAndFromAPath) {
  const Bytes jpeg = make_jpeg({.width = kWidth, .height = kHeight, .sampling = k420});
  const TempFile file(jpeg);
  for (const PixelFormat format : kFrameFormats) {
    const size_t bytes = buffer_bytes(format, {kWidth, kHeight});
    // The buffers start out with different contents, so equal results mean that the decode wrote
    // every byte, alpha and padding included.
    const GuardedBuffer from_memory(bytes, 0), from_path(bytes, 255);
    ASSERT_EQ(decodeJPEG(jpeg.data(), jpeg.size(), from_memory.data(), kWidth, kHeight, format), 1);
    // A size of 0 marks the first argument as a path instead of a buffer.
    ASSERT_EQ(decodeJPEG(file.path(), 0, from_path.data(), kWidth, kHeight, format), 1);
    EXPECT_EQ(from_memory.bytes(), from_path.bytes());
    if (format == XJPEG_RGBA8888) {
      EXPECT_EQ(from_memory.bytes(), reference_decode(jpeg).pixels);
    }
  }

  // The capture starts after the successful decodes, so the single line it must hold comes from
  // the call with the unsupported format.
  const LogCapture log;
  Bytes out = make_frame(XJPEG_RGBA8888);
  EXPECT_EQ(decodeJPEG(jpeg.data(), jpeg.size(), out.data(), kWidth, kHeight, XJPEG_RGB565), 0);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{ANDROID_LOG_INFO, "TK_IMAGE_UTIL",
                                                "XJPG decodeJPEG - 3.72.9.24126\n"}}));
  EXPECT_EQ(decodeJPEG(jpeg.data(), -1, out.data(), kWidth, kHeight, XJPEG_RGBA8888), 0);
  // Shifted by one byte, the data no longer starts with the SOI marker.
  EXPECT_EQ(decodeJPEG(jpeg.data() + 1, 99, out.data(), kWidth, kHeight, XJPEG_RGBA8888), 0);
}

TEST(Convenience, GetExifGivesARecordOnlyForAPictureThatDecodes) {
  const Bytes orientation_6{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                            1,   18,  0,   3,   0, 0, 0,   1,   0, 6,  0, 0, 0, 0, 0, 0};
  const Bytes jpeg = make_jpeg({.width = 83, .height = 403, .segments = {{0xE1, orientation_6}}});
  DecInfo* info = getExif(jpeg.data(), jpeg.size());
  ASSERT_NE(info, nullptr);
  ExifInfo* exif = DORVJ_CreatExifInfo(info);
  ASSERT_NE(exif, nullptr);
  EXPECT_EQ(exif->orientation, 6u);
  // The EXIF record is destroyed before the info that it was made from.
  DORVJ_DestroyExifInfo(exif);
  EXPECT_EQ(destroyExif(info), 1);

  // Each refusal below returns null and so leaves nothing to destroy, whether the picture is too
  // small, progressive or not there.
  const Bytes too_small = make_jpeg({.width = 7});
  EXPECT_EQ(getExif(too_small.data(), too_small.size()), nullptr);
  const Bytes progressive = make_jpeg({.progressive = true});
  EXPECT_EQ(getExif(progressive.data(), progressive.size()), nullptr);
  EXPECT_EQ(getExif("/no/such/file.jpg", 0), nullptr);
  EXPECT_EQ(destroyExif(nullptr), 0);
}

TEST(Convenience, EveryEncodeGivesTheEncodersBytes) {
  for (const PixelFormat format : kFrameFormats) {
    const Bytes frame = make_frame(format), expected = encode_directly(frame, format);
    for (const auto encode : {encodeJPEGToFile, encodeJPEGToFileOpt}) {
      const TempFile file;
      EXPECT_EQ(encode(frame.data(), kWidth, kHeight, format, file.path(), kQuality), 1);
      // The refused call names the file that the first call has just written. The comparison after
      // it shows that a refusal neither truncates nor removes that file.
      EXPECT_EQ(encode(frame.data(), kWidth, kHeight, XJPEG_GRAY8, file.path(), kQuality), 0);
      EXPECT_EQ(file.bytes(), expected);
    }
    for (const auto encode : {encodeJPEGToBuffer, encodeJPEGToBufferOpt}) {
      Encoded out;
      EXPECT_EQ(encode(frame.data(), kWidth, kHeight, format, &out.data, &out.size, kQuality), 1);
      EXPECT_EQ(out.bytes(), expected);
    }
  }
}

TEST(Convenience, AScaledEncodeIsAResizeAndAnEncode) {
  for (const PixelFormat format : {XJPEG_I420, XJPEG_NV21}) {
    const Bytes frame = make_frame(format);
    for (const Size size : {Size{21, 15}, Size{kWidth, kHeight}}) {
      Bytes resized = frame;
      // When the target has the frame's own size, no resize takes place and the expected input is
      // the untouched copy. Otherwise the copy only lends its size, which is ample for 21 x 15.
      // These odd sides also test how the halved chroma is rounded.
      if (size.width != kWidth) {
        (format == XJPEG_I420 ? tovek_resize_yuv420 : tovek_resize_nv21)(
            frame.data(), resized.data(), kWidth, kHeight, size.width, size.height);
      }
      const TempFile file;
      Encoded out;
      EXPECT_EQ(encodeScaledJPEGToFile(frame.data(), kWidth, kHeight, size.width, size.height,
                                       format, file.path(), kQuality),
                1);
      EXPECT_EQ(encodeScaledJPEGToBuffer(frame.data(), kWidth, kHeight, size.width, size.height,
                                         format, &out.data, &out.size, kQuality),
                1);
      EXPECT_EQ(file.bytes(), encode_directly(resized, format, size));
      EXPECT_EQ(out.bytes(), file.bytes());
    }
  }
}

TEST(Convenience, AScaledEncodeFailsRatherThanSaveWhatWasNotResized) {
  const Bytes frame = make_frame(XJPEG_NV21);
  // Only the width changes, and a failure comes back as empty bytes, which no successful encode
  // can give.
  const auto scale = [](const uint8_t* pixels, int from, int to, PixelFormat format) {
    Encoded out;
    const int result = encodeScaledJPEGToBuffer(pixels, from, kHeight, to, kHeight, format,
                                                &out.data, &out.size, kQuality);
    return result ? out.bytes() : Bytes();
  };
  EXPECT_EQ(scale(nullptr, kWidth, 20, XJPEG_NV21), Bytes());
  EXPECT_EQ(scale(frame.data(), 0, 20, XJPEG_NV21), Bytes());
  // A target this wide overflows a 32-bit size computation, so it has to be refused before a
  // buffer is allocated.
  EXPECT_EQ(scale(frame.data(), kWidth, INT32_MAX, XJPEG_NV21), Bytes());

  const Bytes expected = scale(frame.data(), kWidth, 21, XJPEG_NV21);
  // One allocation fails in each run and the later ones succeed again. A resize that failed could
  // thus be followed by an encode that works, and the outcome must be no file or the right one,
  // never a picture of unresized pixels.
  const auto attempt = [&](const InjectedFault&) {
    const Bytes jpeg = scale(frame.data(), kWidth, 21, XJPEG_NV21);
    EXPECT_TRUE(jpeg.empty() || jpeg == expected);
  };
  for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);

  const LogCapture log;
  // NV12 is refused even when source and target sizes agree and no resize would be needed.
  EXPECT_EQ(scale(frame.data(), kWidth, kWidth, XJPEG_NV12), Bytes());
  EXPECT_EQ(log.lines().back().text, "XJPG resizeEncodeJPEGToFile - not support nv12 resize");
}

TEST(Convenience, QueuedEncodesAreDoneWhenTheWaitEnds) {
  const Bytes frame = make_frame(XJPEG_NV21), expected = encode_directly(frame, XJPEG_NV21);
  ThreadPool* pool = initTask(3);
  // Only pointers to the frame and to the output variables are queued, so these must stay in place
  // until waitTask returns.
  const auto queue = [&](Encoded& out, int quality) {
    return encodeJPEGToBufferAsync(frame.data(), kWidth, kHeight, XJPEG_NV21, &out.data, &out.size,
                                   quality, pool);
  };
  std::array<Encoded, 8> outputs;
  for (Encoded& out : outputs) EXPECT_EQ(queue(out, kQuality), XJPEG_POOL_QUEUED);
  Encoded dropped;
  // Quality 0 is not checked when queueing. The worker's encode fails, and the only sign of it is
  // that the output pointer stays null.
  EXPECT_EQ(queue(dropped, 0), XJPEG_POOL_QUEUED);
  const TempFile file;
  EXPECT_EQ(encodeJPEGToFileAsync(frame.data(), kWidth, kHeight, XJPEG_NV21,
                                  std::string(file.path()).c_str(), kQuality, pool),
            XJPEG_POOL_QUEUED);
  waitTask(pool);

  for (const Encoded& out : outputs) EXPECT_EQ(out.bytes(), expected);
  EXPECT_EQ(file.bytes(), expected);
  EXPECT_EQ(dropped.data, nullptr);
}

// The leak sanitizer sees whether the refused tasks are freed.
TEST(Convenience, ATaskThatCannotBeQueuedIsRefused) {
  const auto queue = [](const char* path, ThreadPool* pool) {
    return encodeJPEGToFileAsync(nullptr, kWidth, kHeight, XJPEG_NV21, path, kQuality, pool);
  };
  EXPECT_EQ(queue("unused.jpg", nullptr), XJPEG_POOL_ERROR);
  // Without worker threads nothing would ever run a task, so queueing must fail, and waitTask must
  // still cope with what initTask returned.
  ThreadPool* pool = initTask(0);
  EXPECT_EQ(queue("unused.jpg", pool), XJPEG_POOL_ERROR);
  waitTask(pool);

  pool = initTask(1);
  EXPECT_EQ(queue(nullptr, pool), XJPEG_POOL_ERROR);
  std::atomic<bool> go_on = false;
  // The only worker blocks here until the flag is true, so no task queued behind it is taken off
  // and the queue can fill up. If the flag is already set, the wait returns at once.
  const auto hold_worker = [](void* flag) { static_cast<std::atomic<bool>*>(flag)->wait(false); };
  tovek_threadpool_add_task(pool, hold_worker, &go_on, 0);
  for (int i = 0; i < XJPEG_POOL_CAPACITY; ++i) queue("unused.jpg", pool);
  EXPECT_EQ(queue("unused.jpg", pool), XJPEG_POOL_FULL);
  // The flag is set before the notification, or the woken worker would find it false and sleep on.
  // waitTask then returns only when the worker is done with the flag, which lives on this stack.
  go_on = true;
  go_on.notify_one();
  waitTask(pool);
}

}  // namespace
}  // namespace xjpeg::testing
