// The resizers, converters, rotators and the blend, at any size and in buffers of exactly the
// documented size. The payload gives the pixels.
#include <algorithm>

#include "harness.h"
#include "pixel/format.h"
#include "support/guarded_buffer.h"
#include "xjpeg/imageutil.h"
#include "xjpeg/rotate.h"

namespace xjpeg::testing {
namespace {

// Runs one library routine per input and checks the outcome. `fuzz` draws two sizes into a Job and
// picks a test function, which draws its remaining parameters from the same `choices` and tiles
// the payload into source buffers of exact size. Where the number of bytes to be written is known,
// the call goes through `expect_written` or `expect_filled`; the other destinations are plain
// guarded buffers, and some tests judge a returned value. Adding or reordering draws changes which
// case a given input stands for.
constexpr PixelFormat kRgbFormats[] = {XJPEG_RGB565, XJPEG_RGB888, XJPEG_ARGB8888, XJPEG_RGBA8888,
                                       XJPEG_BGRA8888};

// Holds `choices` by reference, so a test that receives a const Job can still draw from it. Both
// referenced objects must outlive the Job.
struct Job {
  Choices& choices;
  const Bytes& payload;
  Size from;
  Size to;

  GuardedBuffer source(PixelFormat format) const {
    return GuardedBuffer(tiled(payload, buffer_bytes(format, from)));
  }
};

template <class Sample>
Sample* as(uint8_t* bytes) {
  return reinterpret_cast<Sample*>(bytes);
}

// The buffer after `call`, which must write `count` of its `size` bytes.
template <class Call>
Bytes expect_written(size_t count, size_t size, Call call) {
  // The comma drops whatever `call` returns and reports success, so void library functions fit
  // here too.
  const auto written = write_twice(size, [&](uint8_t* out) { return call(out), true; });
  expect(written->count == count, "the result is written, and nothing else");
  return written->bytes;
}

template <class Call>
Bytes expect_filled(PixelFormat format, Size size, Call call) {
  return expect_written(buffer_bytes(format, size), buffer_bytes(format, size), call);
}

// The last row has no padding.
size_t strided_bytes(PixelFormat format, Size size, int stride) {
  // The stride counts pixels, not bytes. For 10x4 in RGB565 with a stride of 12 this is (3 * 12 +
  // 10) * 2 = 92 bytes, where four full strides would take 96.
  return static_cast<size_t>((size.height - 1) * stride + size.width) * rgb_pixel_bytes(format);
}

std::vector<uint8_t*> row_pointers(uint8_t* buffer, PixelFormat format, Size size) {
  std::vector<uint8_t*> rows;
  // Rows are listed plane after plane, so for I420 all luma rows come before the first chroma row.
  // The pointers lead into `buffer`, which must outlive them.
  for (const Plane& plane : plane_layout(format, size).planes) {
    for (uint32_t y = 0; y < plane.rows; ++y)
      rows.push_back(buffer + plane.offset + y * plane.stride);
  }
  return rows;
}

void resize_rgb(const Job& job) {
  const int degrees = 90 * job.choices.between(0, 3);
  const Size to = job.choices.one_in(4) ? job.from : job.to;
  // The descriptor keeps the size before turning, while the memory has the turned shape. A 40x30
  // target at 90 degrees is described as 40x30 but laid out as 40 rows of 30 pixels, so its stride
  // is derived from 30.
  const Size turned = degrees % 180 ? to.transposed() : to;
  const auto describe = [&](Size size, int row_pixels) {
    ImageDesc image{};
    image.width = size.width;
    image.height = size.height;
    image.format = job.choices.one_of(kRgbFormats);
    image.stride = row_pixels + job.choices.between(0, 3);
    return image;
  };
  ImageDesc src = describe(job.from, job.from.width), dst = describe(to, turned.width);
  const GuardedBuffer pixels(tiled(job.payload, strided_bytes(src.format, job.from, src.stride)));
  src.pixels = pixels.data();
  const auto resize = job.choices.one_in(2) ? zem_resize_with_rotate : zem_fast_resize_with_rotate;
  // The two sizes differ by the row padding, which the resizer must leave alone. For that 40x30
  // target in RGB565 with a stride of 32, the buffer has (39 * 32 + 30) * 2 = 2556 bytes, of which
  // 2400 must be written.
  expect_written(buffer_bytes(dst.format, to), strided_bytes(dst.format, turned, dst.stride),
                 [&](uint8_t* out) {
                   // The output address is known only inside the callback, so the descriptor is
                   // completed here, just before the call.
                   dst.pixels = out;
                   resize(src, dst, degrees);
                 });
}

void scale_rgb565(const Job& job) {
  const GuardedBuffer src = job.source(XJPEG_RGB565), dst(buffer_bytes(XJPEG_RGB565, job.to));
  expect(ZemScale(src.data(), job.from.width, job.from.height, dst.data(), job.to.width,
                  job.to.height, job.choices.between(0, 3)),
         "any two sizes can be scaled");
}

void resize_bicubic(const Job& job) {
  const PixelFormat format = job.choices.one_in(2) ? XJPEG_RGB565 : XJPEG_RGB888;
  const int x = job.choices.between(0, 3), y = job.choices.between(0, 3);
  // The canvas exceeds the picture by the offset, and those extra columns and rows must stay
  // unwritten. A 20x10 picture at (3, 2) in RGB565 has a canvas of 23x12, or 552 bytes, of which
  // 400 are to be written.
  const Size canvas{job.to.width + x, job.to.height + y};
  const GuardedBuffer src = job.source(format);
  expect_written(buffer_bytes(format, job.to), buffer_bytes(format, canvas), [&](uint8_t* out) {
    // The temporary vector of row pointers lives until the end of this full expression, which is
    // long enough for the call.
    zem_resize_bicubic(src.data(), row_pointers(out, format, canvas).data(), job.from.width,
                       job.from.height, job.to.width, job.to.height, x, y, format);
  });
}

void resize_planes(const Job& job) {
  const Size from = job.from, to = job.to;
  // The formats serve only to size the buffers: RGB565 stands for any plane of 16-bit samples.
  const GuardedBuffer bytes = job.source(XJPEG_GRAY8), words = job.source(XJPEG_RGB565),
                      pixels = job.source(XJPEG_RGBA8888), sums(buffer_bytes(XJPEG_RGBA8888, to));
  expect_filled(XJPEG_GRAY8, to, [&](uint8_t* out) {
    zem_resize_alpha_image(bytes.data(), out, from.width, from.height, to.width, to.height);
  });
  expect_filled(XJPEG_RGB565, to, [&](uint8_t* out) {
    zem_resize_alpha_channel(as<uint16_t>(words.data()), as<uint16_t>(out), from.width, from.height,
                             to.width, to.height);
  });
  zem_resize_rgba8888(pixels.data(), sums.data(), from.width, from.height, to.width, to.height);
}

void resize_bands(const Job& job) {
  // The pax scaler takes no row count, so its bands are sized for this fixed number.
  constexpr int kPaxRows = 16;
  const Size from = job.from, to = job.to;
  // The start may lie at or below the bottom edge, and a band may run past it. With a target
  // height of 8, starts go from 0 to 9 while a band may ask for 40 rows.
  const int start = job.choices.between(0, to.height + 1), rows = job.choices.between(1, 40);
  const GuardedBuffer frame = job.source(XJPEG_I420), alpha = job.source(XJPEG_GRAY8),
                      deep_alpha = job.source(XJPEG_RGB565);
  const GuardedBuffer band(buffer_bytes(XJPEG_I420, {to.width, rows})),
      alpha_band(buffer_bytes(XJPEG_GRAY8, {to.width, rows})),
      deep_alpha_band(buffer_bytes(XJPEG_RGB565, {to.width, kPaxRows}));
  zem_resize_alpha_mcu_scaler(alpha.data(), alpha_band.data(), from.width, from.height, to.width,
                              to.height, start, rows);
  zem_resize_mcu_scaler(frame.data(), alpha.data(), band.data(), alpha_band.data(), from.width,
                        from.height, to.width, to.height, start, rows);
  // The whole band must be written even when it begins below the picture. The alpha output of the
  // same call is not counted.
  expect_filled(XJPEG_I420, {to.width, kPaxRows}, [&](uint8_t* out) {
    zem_resize_pax_scaler(frame.data(), as<uint16_t>(deep_alpha.data()), out,
                          as<uint16_t>(deep_alpha_band.data()), from.width, from.height, to.width,
                          to.height, start);
  });
}

void resize_into_rows(const Job& job) {
  const GuardedBuffer frame = job.source(XJPEG_I420);
  // The source is passed as an array with one pointer to the start of the frame, whereas the
  // destination needs a pointer for each row.
  uint8_t* const src[] = {frame.data()};
  expect_filled(XJPEG_I420, job.to, [&](uint8_t* out) {
    zem_resize_yuv420(src, row_pointers(out, XJPEG_I420, job.to).data(), job.from.width,
                      job.from.height, job.to.width, job.to.height);
  });
}

void resize_frame(const Job& job) {
  FrameResizeFn* const i420[] = {tovek_resize_yuv420_sg, tovek_resize_yuv420,
                                 tovek_resize_yuv420_tps};
  FrameResizeFn* const nv21[] = {tovek_resize_nv21_sg, tovek_resize_nv21, tovek_resize_nv21_tps};
  // Both arrays have three entries and so the same type, which lets one reference bind to either.
  // The first entry is the reference result for its family.
  const auto& forms = job.choices.one_in(2) ? i420 : nv21;
  const GuardedBuffer frame = job.source(XJPEG_I420);
  const auto run = [&](FrameResizeFn* resize) {
    return expect_filled(XJPEG_I420, job.to, [&](uint8_t* out) {
      resize(frame.data(), out, job.from.width, job.from.height, job.to.width, job.to.height);
    });
  };
  // Only one operand draws from `choices`, so the unspecified order of evaluation cannot change
  // the case. When the draw picks the first form, this compares two runs of the same function.
  expect(run(job.choices.one_of(forms)) == run(forms[0]), "threads change no byte");
}

void convert_frame(const Job& job) {
  const auto convert = job.choices.one_in(2) ? zem_BrontYUV420toRGB565 : zem_BrontPYV0420toRGB565;
  const GuardedBuffer frame = job.source(XJPEG_I420);
  expect_filled(XJPEG_RGB565, job.from, [&](uint8_t* out) {
    convert(frame.data(), job.from.width, job.from.height, as<uint16_t>(out));
  });
}

void rotate(const Job& job) {
  constexpr PixelFormat kFormats[] = {XJPEG_RGB565, XJPEG_RGBA8888, XJPEG_I420, XJPEG_NV21};
  // Indexed by quarters - 1, so that both turns add up to 360 degrees: three quarters, or 270,
  // picks the last entry, which turns by 90.
  constexpr decltype(&DORVJ_RotateImage90) kBack[] = {DORVJ_RotateImage270, DORVJ_RotateImage180,
                                                      DORVJ_RotateImage90};
  const PixelFormat format = job.choices.one_of(kFormats);
  const int quarters = job.choices.between(1, 3);
  const Size turned = quarters % 2 ? job.from.transposed() : job.from;
  const GuardedBuffer image = job.source(format);
  // Rotation works in place, so the original bytes are copied first. The second turn must be given
  // the size that the first one left behind.
  const Bytes before = image.bytes();
  expect(DORVJ_FastRotateImage(image.data(), job.from.width, job.from.height, format,
                               quarters * XJPEG_ROTATE_90) &&
             kBack[quarters - 1](image.data(), turned.width, turned.height, format) &&
             image.bytes() == before,
         "turning back restores an image");
}

void blend(const Job& job) {
  const bool deep = job.choices.one_in(2);
  const auto place = [&](int room) {
    // Mostly draws from just outside one edge to just outside the other: with a room of 30, from
    // -1 to 31, of which 0 to 30 are valid. A negative room counts as 0, giving -1 to 1.
    return job.choices.one_in(8) ? job.choices.between(INT32_MIN, INT32_MAX)
                                 : job.choices.between(-1, std::max(room, 0) + 1);
  };
  const int spare_x = job.to.width - job.from.width, spare_y = job.to.height - job.from.height;
  const int x = place(spare_x), y = place(spare_y);
  const GuardedBuffer overlay = job.source(deep ? XJPEG_RGBA8888 : XJPEG_RGB565A8),
                      dst(buffer_bytes(deep ? XJPEG_RGB888 : XJPEG_RGB565, job.to));
  const bool drawn = TOVEKDORV_CODEC_Blend(overlay.data(), dst.data(), job.from.width,
                                           job.from.height, job.to.width, job.to.height, x, y,
                                           deep ? XJPEG_BLEND_RGB888 : XJPEG_BLEND_RGB565);
  // Comparing with the spare room avoids adding x to a width, which could overflow for the extreme
  // positions. An overlay larger than the destination has a negative spare, so no position passes.
  expect(drawn == (x >= 0 && x <= spare_x && y >= 0 && y <= spare_y),
         "an overlay is drawn when it lies inside the destination");
}

}  // namespace

void fuzz(Choices& choices, const Bytes& payload) {
  // Long sides reach the threads, and the end of a table of taps.
  constexpr Size kShapes[] = {{8, 8}, {70, 70}, {70, 70}, {5000, 4}, {9, 1300}};
  // A routine that is listed twice has two of the eleven slots, and so is picked by more draws.
  constexpr void (*kUtilities[])(const Job&) = {
      resize_rgb,       resize_rgb,   scale_rgb565,  resize_bicubic, resize_planes, resize_bands,
      resize_into_rows, resize_frame, convert_frame, rotate,         blend};
  // Braces evaluate their initializers from left to right, so the source size is always drawn
  // before the target size.
  Job job{choices, payload, choices.size_within(choices.one_of(kShapes)),
          choices.size_within(choices.one_of(kShapes))};
  // Forces an exact 2:1 reduction, which two independent draws would seldom give. A 35x20 target
  // gets a 70x40 source.
  if (choices.one_in(8)) job.from = {2 * job.to.width, 2 * job.to.height};
  note("%dx%d to %dx%d", job.from.width, job.from.height, job.to.width, job.to.height);
  choices.one_of(kUtilities)(job);
}

}  // namespace xjpeg::testing
