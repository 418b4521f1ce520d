// The image utilities against libyuv. Its filters round differently but read as many samples.

#include <libyuv.h>

#include <cstdio>
#include <cstring>

#include "bench.h"
#include "pixel/format.h"
#include "xjpeg/imageutil.h"
#include "xjpeg/rotate.h"

namespace xjpeg::bench {
namespace {

// A buffer with its planes as libyuv wants them.
struct Image {
  // The bytes are sized from the layout, so layout has to stay declared before bytes.
  Image(PixelFormat format, Size size)
      : width(size.width),
        height(size.height),
        layout(plane_layout(format, size)),
        bytes(layout.bytes()) {}

  // Looked up on each call, so the pointer is right even after bytes has been replaced, as rgba_of
  // does. A pointer taken earlier would not be.
  uint8_t* plane(int p = 0) { return bytes.data() + layout.planes[p].offset; }
  int stride(int p = 0) const { return static_cast<int>(layout.planes[p].stride); }

  int width;
  int height;
  PlaneLayout layout;
  Bytes bytes;
};

// Rounds down but never below 1, so that a tiny photo still has a picture to scale to. At 5
// eighths, 4000x3000 becomes 2500x1875; at 8 the size is unchanged.
Size scaled(const Photo& photo, int eighths) {
  return {std::max(photo.width() * eighths / 8, 1), std::max(photo.height() * eighths / 8, 1)};
}

Image rgba_of(const Photo& photo) {
  Image image(XJPEG_RGBA8888, scaled(photo, 8));
  // Replaces the buffer that the constructor made, so the photo's pixels must have the rows and
  // stride of the layout.
  image.bytes = photo.rgba().pixels;
  return image;
}

Image i420_of(const Photo& photo) {
  Image frame(XJPEG_I420, scaled(photo, 8));
  // libyuv names formats by the order within a little-endian word, so its ABGR is R, G, B, A in
  // memory, the order of our RGBA.
  libyuv::ABGRToI420(photo.rgba().pixels.data(), 4 * photo.width(), frame.plane(0), frame.stride(0),
                     frame.plane(1), frame.stride(1), frame.plane(2), frame.stride(2), frame.width,
                     frame.height);
  return frame;
}

// Most of these cases are bound by memory, so a plain copy of the source shows what is possible.
void note_copy_time(Race& race, const Image& source) {
  Bytes copy(source.bytes.size());
  // A race of its own keeps the copy's time out of the figures of the case, which only receives
  // the note.
  Race copying;
  copying.run(
      [&] { return std::memcpy(copy.data(), source.bytes.data(), copy.size()) != nullptr; });
  if (copying.our_seconds == 0) return;  // counted, not timed: the note is a time
  char note[48];
  // A copy of 0.0042 seconds gives "copying the source: 4.20 ms".
  std::snprintf(note, sizeof note, "copying the source: %.2f ms", 1e3 * copying.our_seconds);
  race.note = note;
}

Case::PerPhoto resize_rgba(int eighths, libyuv::FilterMode filter, const char* peer) {
  // The lambda outlives this call, so it captures by value. Of `peer` that copies only the
  // pointer, so callers must pass a string literal.
  return [=](const Photo& photo, Race& race) {
    // Allocated once, outside the timed lambdas. Both sides read the same source and write to the
    // same destination.
    Image src = rgba_of(photo), dst(XJPEG_RGBA8888, scaled(photo, eighths));
    race.run(
        [&] {
          __ZemResizeRGBA8888Ex(src.plane(), src.width, src.height, src.width, dst.plane(),
                                dst.width, dst.height, dst.width, XJPEG_RGBA8888, 0);
          return true;
        },
        peer,
        [&] {
          // The ARGB function serves for RGBA too, since scaling treats the four channels alike
          // and their order does not matter.
          return libyuv::ARGBScale(src.plane(), src.stride(), src.width, src.height, dst.plane(),
                                   dst.stride(), dst.width, dst.height, filter) == 0;
        });
    note_copy_time(race, src);
  };
}

Case::PerPhoto resize_i420(FrameResizeFn* resize, int eighths, libyuv::FilterMode filter,
                           const char* peer) {
  return [=](const Photo& photo, Race& race) {
    Image src = i420_of(photo), dst(XJPEG_I420, scaled(photo, eighths));
    race.run(
        [&] {
          // Our function gets only the start of each buffer and the sizes, so the chroma planes
          // must lie where the I420 layout puts them. libyuv is told each plane and stride.
          resize(src.plane(), dst.plane(), src.width, src.height, dst.width, dst.height);
          return true;
        },
        peer,
        [&] {
          return libyuv::I420Scale(src.plane(0), src.stride(0), src.plane(1), src.stride(1),
                                   src.plane(2), src.stride(2), src.width, src.height, dst.plane(0),
                                   dst.stride(0), dst.plane(1), dst.stride(1), dst.plane(2),
                                   dst.stride(2), dst.width, dst.height, filter) == 0;
        });
    note_copy_time(race, src);
  };
}

void convert_i420(const Photo& photo, Race& race) {
  Image src = i420_of(photo);
  // One 16-bit element for each byte of the Y plane, and so one for each pixel. libyuv counts the
  // stride in bytes, hence 2 * width below.
  std::vector<uint16_t> dst(src.layout.planes[0].end());
  race.run([&] { return zem_BrontYUV420toRGB565(src.plane(), src.width, src.height, dst.data()); },
           "libyuv",
           [&] {
             return libyuv::I420ToRGB565(src.plane(0), src.stride(0), src.plane(1), src.stride(1),
                                         src.plane(2), src.stride(2),
                                         reinterpret_cast<uint8_t*>(dst.data()), 2 * src.width,
                                         src.width, src.height) == 0;
           });
  note_copy_time(race, src);
}

void blend_rgba(const Photo& photo, Race& race) {
  Image overlay = rgba_of(photo), image(XJPEG_RGB888, scaled(photo, 8));
  // Run without a peer, so the row has our figure alone. The image is not reset between calls:
  // each blends onto the result of the one before.
  race.run([&] {
    return TOVEKDORV_CODEC_Blend(overlay.plane(), image.plane(), image.width, image.height,
                                 image.width, image.height, 0, 0, XJPEG_BLEND_RGB888);
  });
  note_copy_time(race, overlay);
}

void rotate_rgba(const Photo& photo, Race& race) {
  Image image = rgba_of(photo);
  // Each call turns what the last one left but passes the same width and height. The number of
  // pixels is the same either way, so the work stays comparable, though the content is no longer
  // the photo.
  race.run([&] {
    return DORVJ_RotateImage90(image.plane(), image.width, image.height, XJPEG_RGBA8888);
  });
  note_copy_time(race, image);
}

// The number is in eighths of each side: 4 halves it, 5 gives 5/8. Halving is set against the box
// filter, which averages each 2x2 block, and 5/8 against bilinear.
const Case kCases[] = {
    {"resize RGBA to 1/2", resize_rgba(4, libyuv::kFilterBox, "libyuv box")},
    {"resize RGBA to 5/8", resize_rgba(5, libyuv::kFilterBilinear, "libyuv bilinear")},
    {"resize I420 to 1/2", resize_i420(tovek_resize_yuv420, 4, libyuv::kFilterBox, "libyuv box")},
    {"resize I420 to 1/2, one thread",
     resize_i420(tovek_resize_yuv420_sg, 4, libyuv::kFilterBox, "libyuv box")},
    {"resize I420 to 5/8, one thread",
     resize_i420(tovek_resize_yuv420_sg, 5, libyuv::kFilterBilinear, "libyuv bilinear")},
    {"convert I420 to RGB565", convert_i420},
    {"blend RGBA onto RGB888", blend_rgba},
    {"rotate RGBA in place", rotate_rgba},
};

}  // namespace
}  // namespace xjpeg::bench
