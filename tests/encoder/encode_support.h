// Input pictures in every format, and ways to look into what the encoder makes of them.
#pragma once

#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "encoder/setup.h"
#include "pixel/geometry.h"
#include "support/guarded_buffer.h"
#include "xjpeg/encode.h"

namespace xjpeg::testing {

inline constexpr PixelFormat kInputFormats[] = {
    XJPEG_RGB565, XJPEG_RGB888, XJPEG_RGBA8888, XJPEG_BGRA8888, XJPEG_I420, XJPEG_I422,
    XJPEG_I440,   XJPEG_I444,   XJPEG_GRAY8,    XJPEG_YUYV,     XJPEG_NV21, XJPEG_NV12};

enum class Content { kPhoto, kNoise };

// A picture in a buffer of exactly its size, between guard pages.
struct Input {
  Input(PixelFormat format, Size size, Content content = Content::kPhoto);
  std::string name() const;

  GuardedBuffer pixels;
  RawInfo raw{};
};

// The caller's side of a memory sink.
struct Output {
  explicit Output(int32_t capacity = 0)
      : data(capacity ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr), size(capacity) {}
  Output(const Output&) = delete;
  ~Output() { std::free(data); }
  Bytes bytes() const { return {data, data + size}; }

  uint8_t* data;
  int32_t size;
};

// On one thread, into memory. Empty on failure.
Bytes encode(const RawInfo& raw, int quality = 90);
RawInfo progressive(RawInfo raw);

// A record whose sink is a file that nothing reads, for tests of single steps.
enc::Encoder make_record(const RawInfo& raw, int quality = 90);

// The payloads of the segments with this marker (the byte after 0xFF), up to the first scan.
std::vector<Bytes> segments(const Bytes& jpeg, uint8_t marker);

// What libjpeg-turbo writes for the coefficients of `jpeg`, with the same restart interval. The
// file must be sound.
Bytes sound_transcode(const Bytes& jpeg, bool as_progressive);

// From the first DQT segment on: the two encoders differ in their JFIF segments.
Bytes from_tables_on(const Bytes& jpeg);

}  // namespace xjpeg::testing
