// The I420 and NV21 frame resizers.

#include "imageutil/frame_resize.h"

#include "imageutil/model.h"
#include "support/fault_injection.h"
#include "xjpeg/imageutil.h"

namespace xjpeg::testing {
namespace {

// The frame is scaled to sizes rounded up to multiples of 4, and only the top left part of that is
// kept. For 7x6 the steps are those of an 8x8 result, so scaling straight to 7x6 would pick other
// samples.
Bytes resized_frame(const uint8_t* frame, Size from, Size to, PixelFormat format) {
  const Size work = multiples_of_4(to);
  const uint8_t* chroma = frame + area(from);
  Bytes bytes;
  append_resized(bytes, frame, {from, work}, whole(to));
  if (format == XJPEG_I420) {
    for (const uint8_t* plane : {chroma, chroma + area(half(from))}) {
      append_resized(bytes, plane, {half(from), half(work)}, whole(half(to)));
    }
    return bytes;
  }
  // The columns of NV21's pairs come from the luma's widths.
  const Resize pairs{{from.width, half(from).height}, {work.width, work.height / 2}};
  for (int y = 0; y < half(to).height; ++y) {
    for (int byte = 0; byte < 2 * half(to).width; ++byte) {
      // Both bytes of a pair use the same columns. From width 37 to a work width of 16, pair 6
      // reads columns 14 and 15; the chroma's own widths, 19 to 8, would give 14 and 16.
      bytes.push_back(sum_of_quarters(pairs, byte / 2, y, [&](int column, int row) {
        return chroma[2 * (row * half(from).width + column) + byte % 2];
      }));
    }
  }
  return bytes;
}

// The forms under one format are interchangeable: check_all_forms holds them to the same expected
// bytes.
const struct {
  PixelFormat format;
  std::vector<FrameResizeFn*> forms;
} kResizers[] = {
    {XJPEG_I420, {tovek_resize_yuv420, tovek_resize_yuv420_sg, tovek_resize_yuv420_tps}},
    {XJPEG_NV21,
     {tovek_resize_nv21, tovek_resize_nv21_sg, tovek_resize_nv21_tps, tovek_resize_nv21_tp}},
};

void check_all_forms(Resize r) {
  // One source serves both formats, as an I420 and an NV21 frame of a size have the same length.
  const GuardedBuffer src(make_noise(frame_bytes(r.from)));
  for (const auto& [format, forms] : kResizers) {
    const Bytes expected = resized_frame(src.data(), r.from, r.to, format);
    for (size_t form = 0; form < forms.size(); ++form) {
      // Each form gets a new destination, so a row it fails to write can't pass with the bytes of
      // the form before.
      const GuardedBuffer dst(expected.size());
      forms[form](src.data(), dst.data(), r.from.width, r.from.height, r.to.width, r.to.height);
      ASSERT_EQ(dst.bytes(), expected) << r << ", format " << format << ", form " << form;
    }
  }
}

TEST(FrameResize, EveryFormFollowsTheFormula) {
  for (const Resize& r : kResizes) check_all_forms(r);
}

TEST(FrameResize, BandsCoverTallFrames) {
  for (const Resize r : {Resize{{16, 1536}, {8, 768}},
                         {{11, 1201}, {7, 75}},
                         {{6, 1024}, {6, 1}},
                         {{5, 1025}, {9, 2999}},
                         {{2, 70001}, {2, 35001}}}) {
    check_all_forms(r);
  }
}

// 12 luma rows become 8: the upper sample rows are 0, 1, 3, 4, 6..., the lower ones 1, 2, 4, 5,
// 7..., so only every third row lies between two result rows.
TEST(FrameResize, ACallerCanRunTheBandsItself) {
  const Size from{10, 12}, to{7, 6}, work{8, 8};
  const Bytes src = make_noise(frame_bytes(from));
  // The bands write the work size, not the final one: 8x8 takes 96 bytes, where 7x6 would take 66.
  const GuardedBuffer temp(frame_bytes(work));
  ResizeBandJob first{};
  first.src_width = from.width, first.src_height = from.height;
  first.dst_width = to.width, first.dst_height = to.height;
  first.band_rows = 4;
  first.src = src.data();
  first.temp = temp.data();

  // The second band starts as a copy to share the sizes and pointers; the call below then sets
  // where it begins.
  ResizeBandJob rest = first;
  tovek_resize_yuv420_get_pos(src.data(), nullptr, from.width, from.height, to.width, to.height,
                              &rest);
  // The second band begins at result row 4 of 8. Its two sample rows are (3 + 4 * 12) / 8 = 6 and
  // (9 + 4 * 12) / 8 = 7, so it starts reading at source row 6, byte 60, and writing at byte 32.
  EXPECT_EQ(std::tuple(rest.row_start, rest.phase_a, rest.phase_b, rest.row_acc, rest.cur_ab,
                       rest.src_offset),
            std::tuple(6, 3 + 4 * 12, 9 + 4 * 12, 6 * 8, 4u * 8, 6u * 10));
  // Chroma goes from 6 rows to 4 and the band begins at row 2: (1 + 2 * 6) / 4 = 3 is its first
  // source row, at byte 15 of a plane 5 wide.
  EXPECT_EQ(std::tuple(rest.c_row_start, rest.c_phase_a, rest.c_phase_b, rest.c_row_acc,
                       rest.c_cur_ba, rest.c_src_offset),
            std::tuple(3, 1 + 2 * 6, 4 + 2 * 6, 3 * 4, 2u * 4, 3u * 5));

  first.rows = rest.rows, first.c_rows = rest.c_rows;  // both are half of the frame
  // The lower band runs first so that the upper half of the luma can be checked while it should
  // still be untouched. It also shows that neither band needs the other's work.
  _resize_yuv420_tp(&rest);
  EXPECT_EQ(Bytes(temp.data(), temp.data() + area(work) / 2), untouched(area(work) / 2));
  _resize_yuv420_tp(&first);
  // The temporary is compared at the work size, which is already a multiple of 4, so resized_frame
  // crops nothing here.
  EXPECT_EQ(temp.bytes(), resized_frame(src.data(), from, work, XJPEG_I420));
}

TEST(FrameResize, NoBandIsLostWithoutMemoryOrThreads) {
  const Size from{10, 1100}, to{6, 501};
  const Bytes src = make_noise(frame_bytes(from));
  const Bytes expected = resized_frame(src.data(), from, to, XJPEG_I420);
  for (const Resource resource : {Resource::kMemory, Resource::kThreads}) {
    // The resizer returns no status, so a lost band would show only in the bytes. They must be the
    // same whichever request fails.
    const int requests = for_each_fault(resource, [&](const InjectedFault&) {
      const GuardedBuffer dst(expected.size());
      tovek_resize_yuv420(src.data(), dst.data(), from.width, from.height, to.width, to.height);
      EXPECT_EQ(dst.bytes(), expected);
    });
    // Without a single request the body would have tested no fault.
    EXPECT_GT(requests, 0);
  }
}

TEST(FrameResize, BadArgumentsWriteNothing) {
  const GuardedBuffer src(64, 255), dst(64);
  for (const auto& resizer : kResizers) {
    for (FrameResizeFn* resize : resizer.forms) {
      for (const auto [from, to] : kEmptyResizes) {
        resize(src.data(), dst.data(), from.width, from.height, to.width, to.height);
      }
      // INT32_MAX can't be rounded up to a multiple of 4 within an int, and the areas overflow
      // too, so this must be refused before any size is worked out from it.
      resize(src.data(), dst.data(), 4, 4, INT32_MAX, INT32_MAX);
      resize(nullptr, dst.data(), 4, 4, 2, 2);
      resize(src.data(), nullptr, 4, 4, 2, 2);
    }
  }
  EXPECT_EQ(dst.bytes(), untouched(dst.size()));
}

}  // namespace
}  // namespace xjpeg::testing
