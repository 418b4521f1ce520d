// The resizers for planes, four-byte pixels and bands.

#include "imageutil/model.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// The window may reach below the picture. The zeros that append_resized gives there are what the
// band tests expect of such rows.
template <class T>
std::vector<T> resized(const T* plane, Resize r, Rect window, int channels = 1) {
  std::vector<T> samples;
  append_resized(samples, plane, r, window, channels);
  return samples;
}

// Some resizers add to what the destination holds instead of replacing it. In a new buffer their
// result is the sample plus the fill, wrapping at 256 as a byte does.
Bytes added_to_fill(Bytes bytes) {
  for (uint8_t& byte : bytes) byte += GuardedBuffer::kDefaultFill;
  return bytes;
}

// An odd start rounds down for chroma and an odd row count rounds up, so bands can share a chroma
// row. With 3 rows, the band at 6 holds chroma rows 3 and 4 and the band at 9 holds rows 4 and 5.
Bytes i420_band(const uint8_t* frame, Resize r, int start, int rows) {
  Bytes band = resized(frame, r, {0, start, r.to.width, rows});
  for (const size_t offset : {area(r.from), area(r.from) + area(half(r.from))}) {
    append_resized(band, frame + offset, {half(r.from), half(r.to)},
                   {0, start / 2, half(r.to).width, (rows + 1) / 2});
  }
  return band;
}

TEST(PlaneResize, WholePlanesFollowTheFormula) {
  for (const Resize& r : kResizes) {
    const auto [from, to] = r;
    const GuardedBuffer src8(make_noise(area(from))), dst8(area(to));
    zem_resize_alpha_image(src8.data(), dst8.data(), from.width, from.height, to.width, to.height);
    // This resizer stores its samples, so the fill must be gone; the four-byte one below adds to
    // it.
    EXPECT_EQ(dst8.bytes(), resized(src8.data(), r, whole(to))) << r;

    const GuardedBuffer src16(make_noise(2 * area(from))), dst16(2 * area(to));
    zem_resize_alpha_channel(words(src16), words(dst16), from.width, from.height, to.width,
                             to.height);
    EXPECT_EQ(all_words(dst16), resized(words(src16), r, whole(to))) << r;

    const GuardedBuffer src32(make_noise(4 * area(from))), dst32(4 * area(to));
    zem_resize_rgba8888(src32.data(), dst32.data(), from.width, from.height, to.width, to.height);
    // The fourth byte is resampled and added just like the other three.
    EXPECT_EQ(dst32.bytes(), added_to_fill(resized(src32.data(), r, whole(to), 4))) << r;
  }
}

TEST(PlaneResize, QuartersAreTruncatedBeforeTheSum) {
  // Result 0 takes columns 0 and 1 of both rows: 255 / 4 = 63, and four of these make 252. Result
  // 1 takes the 3s, whose quarters are 0. Dividing after the sum would give 255 and 3.
  const uint8_t src[] = {255, 255, 3, 3, 255, 255, 3, 3};
  Bytes dst(2);
  zem_resize_alpha_image(src, dst.data(), 4, 2, 2, 1);
  EXPECT_EQ(dst, (Bytes{252, 0}));
}

// The last bands reach past the picture, or lie wholly below it.
TEST(BandResize, BandsOfAnyHeightAddTheirRows) {
  constexpr int kRows = 3;
  for (const Resize& r : kResizes) {
    const auto [from, to] = r;
    const GuardedBuffer frame(make_noise(frame_bytes(from))), alpha(make_noise(area(from), 2));
    // The loop runs one band past the end. For 10 rows the starts are 0, 3, 6, 9 and 12: the band
    // at 9 has one real row, and the band at 12 has none and must leave the fill as it is.
    for (int start = 0; start < to.height + kRows; start += kRows) {
      const Size size{to.width, kRows};
      // Three luma rows come with two rows in each chroma plane, since frame_bytes rounds the
      // halves up as i420_band does.
      const GuardedBuffer band(frame_bytes(size)), alpha_band(area(size)), alone(area(size));
      zem_resize_mcu_scaler(frame.data(), alpha.data(), band.data(), alpha_band.data(), from.width,
                            from.height, to.width, to.height, start, kRows);
      zem_resize_alpha_mcu_scaler(alpha.data(), alone.data(), from.width, from.height, to.width,
                                  to.height, start, kRows);
      const Bytes alpha_rows = added_to_fill(resized(alpha.data(), r, {0, start, to.width, kRows}));
      ASSERT_EQ(band.bytes(), added_to_fill(i420_band(frame.data(), r, start, kRows))) << r;
      ASSERT_EQ(alpha_band.bytes(), alpha_rows) << r;
      // The scaler for alpha alone must agree with the one that does the frame and its alpha
      // together.
      ASSERT_EQ(alone.bytes(), alpha_rows) << r;
    }
  }
}

TEST(BandResize, SixteenRowBandsAreClearedFirst) {
  for (const Resize r : {Resize{{37, 50}, {21, 41}}, {{9, 7}, {14, 20}}}) {
    const auto [from, to] = r;
    // The alpha samples are 16 bits wide here, hence two bytes for each pixel.
    const GuardedBuffer frame(make_noise(frame_bytes(from))), alpha(make_noise(2 * area(from), 2));
    // With 41 rows the last band starts at 32 and has 9 real rows.
    for (int start = 0; start < to.height; start += 16) {
      const GuardedBuffer band(frame_bytes({to.width, 16})), alpha_band(2 * area({to.width, 16}));
      zem_resize_pax_scaler(frame.data(), words(alpha), band.data(), words(alpha_band), from.width,
                            from.height, to.width, to.height, start);
      // The fill is not added here: rows below the picture must be 0 and the others the plain
      // samples, which holds only if the band is cleared before the samples are added or is
      // overwritten whole.
      ASSERT_EQ(band.bytes(), i420_band(frame.data(), r, start, 16)) << r;
      ASSERT_EQ(all_words(alpha_band), resized(words(alpha), r, {0, start, to.width, 16})) << r;
    }
  }
}

// Chroma is resized with its rows in pairs wherever the source's plane can be seen that way.
Bytes i420_in_rows(const uint8_t* frame, Size from, Size to) {
  const Size work = multiples_of_4(to);
  // Two chroma rows of half the width lie end to end like one row of the full width. That needs an
  // even width, or the halves would not add up to it, and an even number of chroma rows. A 20x12
  // frame has 10x6 chroma, seen here as 20x3; a 6x6 frame has three chroma rows and is resized
  // plainly.
  const bool paired = from.width % 2 == 0 && half(from).height % 2 == 0;
  const Resize chroma =
      paired ? Resize{{from.width, (from.height + 3) / 4}, {work.width, work.height / 4}}
             : Resize{half(from), half(work)};
  Bytes bytes = resized(frame, {from, work}, whole(to));
  for (const size_t offset : {area(from), area(from) + area(half(from))}) {
    const Bytes plane = resized(frame + offset, chroma, whole(chroma.to));
    for (int y = 0; y < half(to).height; ++y) {
      // Both views give a plane of the same length, so row y of the chroma starts at y *
      // work.width / 2 either way. The division is exact because the work width is a multiple of
      // 4, and columns past the wanted half width are dropped.
      std::copy_n(&plane[y * work.width / 2], half(to).width, std::back_inserter(bytes));
    }
  }
  return bytes;
}

TEST(RowPointerResize, FillsOneBufferOrEveryRow) {
  for (const Resize& r : kResizes) {
    const auto [from, to] = r;
    const GuardedBuffer frame(make_noise(frame_bytes(from))), dst(frame_bytes(to));
    // When both sizes are multiples of 4 a single pointer stands for the whole frame. Otherwise
    // there is one for each row of the three planes: 13x10 needs 10 + 2 * 5 = 20.
    const int row_count = to == multiples_of_4(to) ? 1 : to.height + 2 * half(to).height;
    const auto length = [&](int row) -> size_t {
      return row_count == 1 ? dst.size() : row < r.to.height ? r.to.width : half(r.to).width;
    };
    // The rows are stored from the bottom up, so that only their pointers can find them.
    std::vector<uint8_t*> rows;
    uint8_t* end = dst.data() + dst.size();
    // Moving `end` down by each row's length packs the rows without gaps, so they fill the buffer
    // exactly though in reverse.
    for (int row = 0; row < row_count; ++row) rows.push_back(end -= length(row));

    uint8_t* const src = frame.data();
    zem_resize_yuv420(&src, rows.data(), from.width, from.height, to.width, to.height);
    Bytes bytes;
    for (int row = 0; row < row_count; ++row) {
      // Reading back through the pointers restores the usual order of planes and rows for the
      // comparison.
      std::copy_n(rows[row], length(row), std::back_inserter(bytes));
    }
    EXPECT_EQ(bytes, i420_in_rows(src, from, to)) << r;
  }
}

TEST(PlaneResize, EmptySizesAndRowsAboveThePictureWriteNothing) {
  const GuardedBuffer in(256, 255), out(256);
  uint8_t *src = in.data(), *dst = out.data();
  for (const auto [from, to] : kEmptyResizes) {
    const int sw = from.width, sh = from.height, dw = to.width, dh = to.height;
    zem_resize_alpha_image(src, dst, sw, sh, dw, dh);
    zem_resize_alpha_channel(words(in), words(out), sw, sh, dw, dh);
    zem_resize_rgba8888(src, dst, sw, sh, dw, dh);
    zem_resize_alpha_mcu_scaler(src, dst, sw, sh, dw, dh, 0, 2);
    zem_resize_mcu_scaler(src, src, dst, dst, sw, sh, dw, dh, 0, 2);
    zem_resize_pax_scaler(src, words(in), dst, words(out), sw, sh, dw, dh, 0);
    zem_resize_yuv420(&src, &dst, sw, sh, dw, dh);
  }
  // These calls have valid sizes and a bad band: a start above the picture, a negative row count,
  // and a start whose sum with the row count passes INT32_MAX.
  zem_resize_alpha_mcu_scaler(src, dst, 4, 4, 4, 4, -1, 2);
  zem_resize_mcu_scaler(src, src, dst, dst, 4, 4, 4, 4, 0, -2);
  zem_resize_mcu_scaler(src, src, dst, dst, 4, 4, 4, 4, INT32_MAX, 2);
  EXPECT_EQ(out.bytes(), untouched(out.size()));
}

}  // namespace
}  // namespace xjpeg::testing
