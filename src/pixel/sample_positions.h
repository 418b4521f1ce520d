// Which source sample an output sample takes when a line of `source` samples becomes `output`.
//
// On a common scale, output sample i covers [i * source, (i + 1) * source) and source sample x
// covers [x * output, (x + 1) * output). A tap is a fixed offset into the output sample's span.
#pragma once

#include <cstdint>

namespace xjpeg {

class SamplePositions {
 public:
  // Both lengths are positive, and 0 <= offset < source keeps every position inside the source.
  constexpr SamplePositions(int32_t source, int32_t output, int64_t offset)
      : source_(source), output_(output), offset_(offset) {}

  static constexpr SamplePositions centre(int32_t source, int32_t output) {
    return {source, output, source / 2};
  }
  static constexpr SamplePositions first_quarter(int32_t source, int32_t output) {
    return {source, output, source / 4};
  }
  static constexpr SamplePositions third_quarter(int32_t source, int32_t output) {
    return {source, output, int64_t{3} * source / 4};
  }

  // The source sample under output sample `index`.
  constexpr int32_t operator[](int32_t index) const {
    return static_cast<int32_t>(position(index) / output_);
  }

  // How many output samples lie over the source samples before `sample`, which is 0 to `source`.
  constexpr int32_t count_before(int32_t sample) const {
    return static_cast<int32_t>((int64_t{sample} * output_ - offset_ + source_ - 1) / source_);
  }

  // The place of output sample `index` on the common scale.
  constexpr int64_t position(int32_t index) const { return int64_t{index} * source_ + offset_; }

  // Calls visit(n, source sample of output first + n) for each n below `count`, without a division
  // per sample.
  template <class Visit>
  constexpr void for_each(int32_t first, int32_t count, Visit visit) const {
    const uint32_t whole = source_ / output_;
    const uint32_t fraction = source_ % output_;
    uint32_t sample = (*this)[first];
    auto remainder = static_cast<uint32_t>(position(first) % output_);
    for (int32_t n = 0; n < count; ++n) {
      visit(n, static_cast<int32_t>(sample));
      remainder += fraction;
      const bool carry = remainder >= output_;
      sample += whole + carry;
      remainder -= carry ? output_ : 0;
    }
  }

 private:
  uint32_t source_;
  uint32_t output_;
  int64_t offset_;
};

}  // namespace xjpeg
