// The groups in which the gathered means resample the output bytes of a column strip.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "imageutil/taps.h"
#include "kernels/resize/gathered_means.h"
#include "platform/arithmetic.h"

namespace xjpeg {

// Worked out once for all rows of a strip of samples of kSampleBytes bytes, whose source rows hold
// `row_bytes` each. Empty when the taps of some group lie too far apart for a look-up, as they do
// where a picture shrinks to less than about half; the strip then goes by its taps alone.
template <size_t kSampleBytes>
class GatherGroups {
 public:
  GatherGroups(const ColumnStrip& strip, size_t row_bytes) {
    const size_t bytes = strip.width * kSampleBytes;
    // A group keeps its offsets in 32 bits, which rows of 4 GB and more would overflow.
    constexpr size_t kLongestRow = std::numeric_limits<uint32_t>::max();
    if (bytes < GatherGroup::kBytes || row_bytes < GatherGroup::kReach || row_bytes > kLongestRow) {
      return;
    }
    for (size_t at = 0; at < bytes; at += GatherGroup::kBytes) {
      // The last group ends with the strip, and may write again some bytes of the one before.
      if (!add(strip, std::min(at, bytes - GatherGroup::kBytes), row_bytes)) {
        count_ = 0;
        return;
      }
    }
  }

  std::span<const GatherGroup> groups() const { return {groups_.data(), count_}; }

 private:
  static constexpr size_t kMaxGroups =
      divide_up(ColumnStrip::kMaxWidth * kSampleBytes, GatherGroup::kBytes);

  bool add(const ColumnStrip& strip, size_t output, size_t row_bytes) {
    // The source byte that output byte `output + n` takes from source sample `taps[sample]`.
    const auto byte_of = [output](const auto& taps, size_t n) {
      const size_t at = output + n;
      return static_cast<size_t>(taps[at / kSampleBytes]) * kSampleBytes + at % kSampleBytes;
    };
    size_t low = row_bytes, high = 0;
    for (size_t n = 0; n < GatherGroup::kBytes; ++n) {
      low = std::min({low, byte_of(strip.first, n), byte_of(strip.second, n)});
      high = std::max({high, byte_of(strip.first, n), byte_of(strip.second, n)});
    }
    // Kept inside the rows, however far right the taps lie.
    const size_t source = std::min(low, row_bytes - GatherGroup::kReach);
    if (high - source >= GatherGroup::kReach) return false;
    GatherGroup& group = groups_[count_++];
    group.source = static_cast<uint32_t>(source);
    group.output = static_cast<uint32_t>(output);
    for (size_t n = 0; n < GatherGroup::kBytes; ++n) {
      group.first[n] = static_cast<uint8_t>(byte_of(strip.first, n) - source);
      group.second[n] = static_cast<uint8_t>(byte_of(strip.second, n) - source);
    }
    return true;
  }

  std::array<GatherGroup, kMaxGroups> groups_;
  size_t count_ = 0;
};

}  // namespace xjpeg
