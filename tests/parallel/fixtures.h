// Inputs that are large enough to be split, and ways to see what a threaded decode did.
#pragma once

#include <functional>

#include "decoder/frontend/jpeg_info_life.h"
#include "support/decoding.h"

namespace xjpeg::testing {

// About the least that takes every path, and odd. At 1/8 its last MCU row rounds to no rows at all.
inline constexpr Size kPictureSize{563, 579};
inline constexpr Size kHalf{282, 290};
inline constexpr Size kQuarter{140, 144};
inline constexpr Size kEighth{70, 72};

// Pictures of that size, each made once.
const Bytes& plain_file();
const Bytes& restart_file();  // with an interval that is no whole number of rows
const Bytes& large_file();    // with data enough for chunks, and comments up to 1.5 MiB

// Noise, which is quick to make and fills a file.
Bytes noise_file(JpegOptions options, Size size = kPictureSize);

// The same with so many comments that the input counts as large.
Bytes padded_file(JpegOptions options, Size size = kPictureSize);

// The file with the bytes at `fraction` of its scan replaced, or cut off there.
Bytes overwritten(Bytes jpeg, double fraction, const Bytes& bytes);
Bytes truncated(Bytes jpeg, double fraction);

// TOVEKDORV_PDecodeJPEG, as Record::decode calls the plain decode.
std::optional<Bytes> decode_in_parallel(const Record& record, Size size, int sample_size = 1);

// The threads that `attempt` starts. It also runs with each of them failing to start.
int count_threads(const std::function<void()>& attempt);

// A pass that is ready for its first row, with its buffer or `out`.
class Pass {
 public:
  Pass(const Record& record, Size size, uint8_t* out = nullptr);

  JpegInfo* get() const { return ji_.get(); }
  JpegInfo* operator->() const { return ji_.get(); }
  Bytes pixels() const { return buffer_.bytes(); }

 private:
  GuardedBuffer buffer_;
  JpegInfoPtr ji_;
};

}  // namespace xjpeg::testing
