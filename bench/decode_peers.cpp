/*
 * Puts both decoders behind calls that a benchmark can time: a record of our own library,
 * TurboJPEG through its handle interface, and the scanline interface for RGB565 and for cropped
 * pictures. The small photo helpers make the JPEG bytes that go in. The peer calls share no state,
 * since each opens a decompressor and closes it again, so that setup is part of the time measured.
 * The TurboJPEG calls write into a buffer that the caller has sized, while the scanline calls
 * resize theirs.
 */
#include "decode_peers.h"

// clang-format off: jpeglib.h needs FILE and size_t
#include <jpeglib.h>
#include <cstdio>
// clang-format on
#include <turbojpeg.h>

#include <memory>

#include "platform/arithmetic.h"

namespace xjpeg::bench {
namespace {

constexpr int kTurboFlags = TJFLAG_ACCURATEDCT | TJFLAG_FASTUPSAMPLE;

auto open_turbo() {
  return std::unique_ptr<void, int (*)(tjhandle)>(tjInitDecompress(), tjDestroy);
}

// The whole picture when `rect` is empty. The benchmark's files are sound, so errors may exit.
bool read_scanlines(const Bytes& jpeg, J_COLOR_SPACE space, int pixel_bytes, Rect rect,
                    Bytes& out) {
  jpeg_decompress_struct decoder;
  jpeg_error_mgr errors;
  // Must be set before the decompressor is created, because creating it already reports errors
  // through this pointer.
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, jpeg.data(), jpeg.size());
  jpeg_read_header(&decoder, TRUE);
  // These settings belong between the header, whose reading fills in defaults, and the start,
  // which fixes them for the decode.
  decoder.out_color_space = space;
  decoder.do_fancy_upsampling = FALSE;
  decoder.dither_mode = JDITHER_NONE;
  jpeg_start_decompress(&decoder);

  JDIMENSION rows = decoder.output_height;
  if (!rect.size().empty()) {
    JDIMENSION x = rect.x;
    JDIMENSION width = rect.width;
    jpeg_crop_scanline(&decoder, &x, &width);
    jpeg_skip_scanlines(&decoder, rect.y);
    rows = rect.height;
  }
  // Computed after the crop, which moves the left edge back to an iMCU boundary and widens
  // output_width to match, so a row may hold more pixels than rect.width.
  const size_t stride = size_t{decoder.output_width} * pixel_bytes;
  out.resize(stride * rows);
  std::vector<JSAMPROW> lines(rows);
  for (size_t y = 0; y < rows; ++y) lines[y] = &out[y * stride];
  // One call may return fewer rows than asked for.
  for (JDIMENSION done = 0; done < rows;)
    done += jpeg_read_scanlines(&decoder, &lines[done], rows - done);
  // Destroyed without jpeg_finish_decompress, which raises an error while rows below a crop are
  // still unread.
  jpeg_destroy_decompress(&decoder);
  return true;
}

}  // namespace

DecInfoPtr open_record(const Bytes& jpeg, PixelFormat format, DecOption option) {
  return DecInfoPtr(TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, jpeg.data(),
                                            static_cast<int32_t>(jpeg.size()), format, option));
}

Size reduced(const Photo& photo, int denominator) {
  return {divide_up(photo.width(), denominator), divide_up(photo.height(), denominator)};
}

Bytes as_given(const Photo& photo) { return photo.jpeg(); }

Bytes with_restarts(const Photo& photo) {
  return photo.reencode({.sampling = testing::k420, .restart_rows = 1});
}

Bytes as_progressive(const Photo& photo) {
  return photo.reencode({.sampling = testing::k420, .progressive = true});
}

bool turbo_rgba(const Bytes& jpeg, Size size, Bytes& out) {
  return tjDecompress2(open_turbo().get(), jpeg.data(), jpeg.size(), out.data(), size.width, 0,
                       size.height, TJPF_RGBA, kTurboFlags) == 0;
}

bool turbo_yuv_planes(const Bytes& jpeg, Bytes& out) {
  return tjDecompressToYUV2(open_turbo().get(), jpeg.data(), jpeg.size(), out.data(), 0, 1, 0,
                            kTurboFlags) == 0;
}

bool turbo_rgb565(const Bytes& jpeg, Bytes& out) {
  return read_scanlines(jpeg, JCS_RGB565, 2, {}, out);
}

bool turbo_crop_and_skip(const Bytes& jpeg, Rect rect, Bytes& out) {
  return read_scanlines(jpeg, JCS_EXT_RGBA, 4, rect, out);
}

}  // namespace xjpeg::bench
