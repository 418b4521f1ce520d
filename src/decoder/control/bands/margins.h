// The rows of a margin band that the decoder does not write.
#pragma once

#include <cstdint>

#include "pixel/format.h"

namespace xjpeg {

// A picture in memory. Rows are counted in luma rows, and the chroma that belongs to them goes with
// them: that of a pair of rows with the first, or with the second when `chroma_phase` is 1.
class BandRows {
 public:
  BandRows(uint8_t* pixels, PixelFormat format, Size size, int chroma_phase)
      : pixels_(pixels),
        layout_(plane_layout(format, size)),
        shift_(chroma_shift(format).y),
        phase_(chroma_phase & shift_) {}

  // Copies `count` rows of a picture of the same format and width from row `first` on to the top of
  // this one.
  void copy_to_top(const BandRows& from, int first, int count) const;

  // Rows [first, end) are decoded. Repeats the first of them up to the top and the last for
  // `margin` rows, and blanks what is left below.
  void extend(int first, int end, int margin) const;

 private:
  // The number of the plane's rows that go with the luma rows above `row`.
  int plane_rows(int plane, int row) const {
    return plane ? (row + shift_ - phase_) >> shift_ : row;
  }
  uint8_t* row_start(int plane, int row) const {
    return pixels_ + layout_.planes[plane].offset + row * layout_.planes[plane].stride;
  }

  uint8_t* pixels_;
  PlaneLayout layout_;
  int shift_;
  int phase_;
};

}  // namespace xjpeg
