/*
 * Works out what each band must hold by cutting it from a decode of the whole picture, and
 * compares that byte for byte with what the band calls deliver. A record is first prepared, with
 * resume points from a blob if there is one, and then fetches its bands from top to bottom. Each
 * fetch is checked for its status as well as its bytes, and the first difference ends the run with
 * the row where it arose.
 */
#include "band_model.h"

#include <algorithm>

#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/mid_point_blob.h"

namespace xjpeg::testing {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionSuccess;

// The picture's rows from `top` on, for a buffer of `rows` rows. Above the picture and for `margin`
// rows below it stand its edge rows; the rest is blank.
Bytes window_of(const WholePicture& whole, int top, int rows, int margin) {
  const PlaneLayout from = plane_layout(whole.format, whole.size);
  const PlaneLayout to = plane_layout(whole.format, {whole.size.width, rows});
  Bytes window;
  for (int i = 0; i < to.count; ++i) {
    const Plane& plane = from.planes[i];
    const int shift = i == 0 ? 0 : chroma_shift(whole.format).y;
    const int last = static_cast<int>(plane.rows) - 1;
    for (int n = 0; n < static_cast<int>(to.planes[i].rows); ++n) {
      // Rounds up, also above the picture: with a shift of 1, a top of 15 gives chroma row 8 and a
      // top of -2 gives row -1, which the clamp turns into row 0.
      const int row = ((top + shift) >> shift) + n;
      const uint8_t* bytes = &whole.pixels[plane.offset + std::clamp(row, 0, last) * plane.stride];
      // With 67 rows and a margin of 2, luma rows 67 and 68 repeat row 66 and row 69 is blank. A
      // halved chroma plane repeats just one row.
      if (row <= last + (margin >> shift)) {
        window.insert(window.end(), bytes, bytes + plane.stride);
      } else {
        window.insert(window.end(), plane.stride, i == 0 ? 0 : 128);
      }
    }
  }
  return window;
}

// The band that reaches the last row already reports the end: at a height of 67, bands of 16 end
// at 16, 32, 48 and 64 with more to come, and at 80 with none.
IterStatus status_after(int end_row, const WholePicture& whole) {
  return end_row < whole.size.height ? XJPEG_ITER_AGAIN : XJPEG_ITER_DONE;
}

}  // namespace

WholePicture decode_whole(const Bytes& jpeg, PixelFormat format, Size size, DecOption option) {
  return {format, size, Record(jpeg, format, option).decode(size).value()};
}

Bytes save_mid_points(const Bytes& jpeg, Size size, int count) {
  const Record record(jpeg);
  // Has to be set before the decode, which leaves the points that are stored afterwards.
  record->mid_point_count = count;
  Bytes blob(sizeof(int32_t) + count * XJPEG_MID_POINT_BYTES);
  EXPECT_TRUE(record.decode(size) && store_mid_points(*record.get(), blob));
  return blob;
}

IterStatus BandRecord::prepare(Size size, const Bytes& blob) const {
  // A record that could not be created counts as a failed preparation, which lets tests with
  // failing allocations call this without a check of their own.
  if (!get() || (!blob.empty() && !load_mid_points(*get(), blob))) return XJPEG_ITER_FAILED;
  IterStatus status = XJPEG_ITER_AGAIN;
  while (status == XJPEG_ITER_AGAIN) {
    status = TOVEKDORV_PrepareJPEGIter(get(), size.width, size.height);
  }
  return status;
}

::testing::AssertionResult BandRecord::plain_bands_join(const WholePicture& whole, int rows,
                                                        int mode) const {
  const auto [width, height] = whole.size;
  for (int row = 0; row < height; row += rows) {
    // The call takes no row number; the decoder keeps its own position, which must agree with the
    // loop's.
    if (static_cast<int>(TOVEKDORV_GetCurOutputRow(get())) != row) {
      return AssertionFailure() << "not at row " << row;
    }
    // The last band may be shorter: 67 rows in bands of 16 leave 3.
    const int count = std::min(rows, height - row);
    const GuardedBuffer band(plain_band_bytes(whole.format, {width, count}, rows));
    const IterStatus status =
        TOVEKDORV_DecodeJPEGIter(get(), band.data(), width, count, mode, rows);
    if (status != status_after(row + rows, whole) ||
        band.bytes() != window_of(whole, row, count, 0)) {
      return AssertionFailure() << "band at row " << row << ", status " << status;
    }
  }
  return AssertionSuccess();
}

::testing::AssertionResult BandRecord::margin_bands_join(const WholePicture& whole, int rows,
                                                         int segment, int first_row,
                                                         int mode) const {
  const auto [width, height] = whole.size;
  const int margin = margin_rows(whole.format);
  for (int row = first_row; row < height; row += rows) {
    // Full size even for the last band, whose surplus rows are compared as well.
    const GuardedBuffer band(margin_band_bytes(whole.format, width, rows));
    const IterStatus status =
        segment == 1 ? TOVEKDORV_DecodeJPEGIter4KVR(get(), band.data(), width, height, mode, rows)
                     : TOVEKDORV_DecodeJPEGMidpIter4KVR(get(), band.data(), width, height, mode,
                                                        segment, rows);
    if (status != status_after(row + rows, whole) ||
        band.bytes() != window_of(whole, row - margin, rows + 2 * margin, margin)) {
      return AssertionFailure() << "segment " << segment << " at row " << row << ", status "
                                << status;
    }
  }
  return AssertionSuccess();
}

}  // namespace xjpeg::testing
