/*
 * Fills rows of a margin band that the decoder leaves out, by copying them from another buffer or
 * by repeating the edge rows. Both ways go plane by plane and turn luma rows into the plane's own.
 */
#include "decoder/control/bands/margins.h"

#include <algorithm>

namespace xjpeg {

void BandRows::copy_to_top(const BandRows& from, int first, int count) const {
  for (int plane = 0; plane < layout_.count; ++plane) {
    std::copy(from.row_start(plane, plane_rows(plane, first)),
              from.row_start(plane, plane_rows(plane, first + count)), row_start(plane, 0));
  }
}

void BandRows::extend(int first, int end, int margin) const {
  constexpr uint8_t kNeutralChroma = 128;
  for (int plane = 0; plane < layout_.count; ++plane) {
    const auto rows = static_cast<int>(layout_.planes[plane].rows);
    const int top = plane_rows(plane, first);
    const int bottom = plane_rows(plane, end);
    // Keeps the repeats inside the plane: with a margin of 2 and one row left, one is repeated and
    // none blanked.
    const int blank = bottom + std::min(plane_rows(plane, margin), rows - bottom);
    const auto repeat = [&](int source, int from, int to) {
      for (int row = from; row < to; ++row) {
        std::copy(row_start(plane, source), row_start(plane, source + 1), row_start(plane, row));
      }
    };
    repeat(top, 0, top);
    repeat(bottom - 1, bottom, blank);
    std::fill(row_start(plane, blank), row_start(plane, rows), plane ? kNeutralChroma : 0);
  }
}

}  // namespace xjpeg
