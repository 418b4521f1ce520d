/*
 * Finds marker codes by plain byte search, and cuts segments or the tail off a file.
 */
#include "support/jpeg_surgery.h"

namespace xjpeg::testing {

std::vector<size_t> find_markers(const Bytes& jpeg, uint8_t code) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) offsets.push_back(i);
  }
  return offsets;
}

size_t segment_end(const Bytes& jpeg, size_t offset) {
  // The length counts itself but not the marker: offset 20 and length 16 end at 38.
  return offset + 2 + (jpeg[offset + 2] << 8 | jpeg[offset + 3]);
}

Bytes without_segments(Bytes jpeg, uint8_t code) {
  // From the back, so that the offsets still to come stay valid.
  for (auto found = find_markers(jpeg, code); !found.empty(); found.pop_back()) {
    jpeg.erase(jpeg.begin() + found.back(), jpeg.begin() + segment_end(jpeg, found.back()));
  }
  return jpeg;
}

Bytes truncated(Bytes jpeg, size_t size) {
  jpeg.resize(size);
  return jpeg;
}

}  // namespace xjpeg::testing
