// What the bands of a picture must hold, worked out from a decode of the whole, and a record that
// fetches them.
#pragma once

#include <gtest/gtest.h>

#include "support/decoding.h"

namespace xjpeg::testing {

struct WholePicture {
  PixelFormat format;
  Size size;
  Bytes pixels;
};

WholePicture decode_whole(const Bytes& jpeg, PixelFormat format, Size size, DecOption option = 0);

// The stored form of the `count` resume points that a whole decode leaves.
Bytes save_mid_points(const Bytes& jpeg, Size size, int count = XJPEG_MAX_MID_POINTS);

class BandRecord : public Record {
 public:
  using Record::Record;
  ~BandRecord() { TOVEKDORV_AbortJPEGIter(get()); }

  // Calls TOVEKDORV_PrepareJPEGIter until it has an answer, with the blob's points if there is one.
  IterStatus prepare(Size size, const Bytes& blob = {}) const;

  // Fetch bands of `rows` rows to the end, each into a guarded buffer of exactly its size.
  ::testing::AssertionResult plain_bands_join(const WholePicture& whole, int rows,
                                              int mode = XJPEG_ITER_BANDS) const;
  ::testing::AssertionResult margin_bands_join(const WholePicture& whole, int rows, int segment = 1,
                                               int first_row = 0,
                                               int mode = XJPEG_ITER_BANDS) const;
};

}  // namespace xjpeg::testing
