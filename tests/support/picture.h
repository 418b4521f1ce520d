// Pictures and noise made from a seed, the same on every processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/bytes.h"

namespace xjpeg::testing {

// Interleaved 8-bit channels, in rows without padding.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  Bytes pixels;

  size_t row_bytes() const { return static_cast<size_t>(width) * channels; }
  size_t offset(int x, int y) const { return y * row_bytes() + static_cast<size_t>(x) * channels; }
  uint8_t* at(int x, int y) { return pixels.data() + offset(x, y); }
  const uint8_t* at(int x, int y) const { return pixels.data() + offset(x, y); }
};

// Smooth areas, edges, texture and grain, in 1 to 4 channels: it compresses about as a photograph
// does. A fourth channel varies like the others. A smaller picture is a corner of a larger one.
Picture make_photo(int width, int height, int channels = 3, uint32_t seed = 1);

// Evenly distributed bytes.
Bytes make_noise(size_t size, uint32_t seed = 1);

// Unlike the distributions of <random>, this gives one sequence with every standard library.
class Random {
 public:
  explicit Random(uint32_t seed = 1);

  uint32_t next();
  int between(int lowest, int highest);  // both included

 private:
  uint32_t state_;
};

}  // namespace xjpeg::testing
