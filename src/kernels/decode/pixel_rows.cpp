// Our own loops for every format, and libjpeg-turbo's kernels for YCbCr to the 32-bit ones.
#include "kernels/decode/pixel_rows.h"

#include <algorithm>
#include <cstddef>

#include "kernels/cpu.h"
#include "kernels/decode/kernel_set.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

// Interleaves three separate colour planes into pixels. Every pointer is __restrict, which
// promises the compiler that the output overlaps none of the planes, so it may handle several
// pixels at once; a caller must keep that promise.
template <class Pixel>
XJPEG_INLINE void pack_rgb(const uint8_t* __restrict r, const uint8_t* __restrict g,
                           const uint8_t* __restrict b, uint8_t* __restrict out, size_t count) {
  for (size_t i = 0; i < count; ++i) Pixel::store(out + i * Pixel::kBytes, {r[i], g[i], b[i]});
}

// `count` runs of `Run` pixels that share their chroma.
template <class Pixel, int Run>
XJPEG_INLINE void convert_runs(const uint8_t* __restrict y, const uint8_t* __restrict cb,
                               const uint8_t* __restrict cr, uint8_t* __restrict out,
                               size_t count) {
  // `count` and `i` count chroma samples, not pixels. With Run == 2, i = 3 reads cb[3] and cr[3]
  // once and applies them to luma 6 and 7.
  for (size_t i = 0; i < count; ++i) {
    const ChromaOffsets add = chroma_offsets(cb[i], cr[i]);
    Pixel::store(out + Run * i * Pixel::kBytes, add_chroma(y[Run * i], add));
    if constexpr (Run == 2) {
      Pixel::store(out + (2 * i + 1) * Pixel::kBytes, add_chroma(y[2 * i + 1], add));
    }
  }
}

// Splits a row into calls of convert_runs that never separate a chroma sample from its pixels.
// `y`, `cb` and `cr` are indexed by the image column, but `out` begins at the pixel of column
// `first`. With halved chroma, first = 3 and width = 6, column 3 goes alone with chroma 1, columns
// 4 to 7 go as two pairs with chroma 2 and 3, and column 8 goes alone with chroma 4.
template <class Pixel>
void convert_row(const YccRow& row, uint8_t* out) {
  int x = row.first;
  const int end = x + row.width;
  const auto convert = [&]<int Run>(int count) {
    // An empty part is skipped before `count` becomes an unsigned size, where a negative one would
    // turn huge.
    if (count <= 0) return;
    const int chroma = x >> row.chroma_shift;
    vectorized<convert_runs<Pixel, Run>>(row.y + x, row.cb + chroma, row.cr + chroma,
                                         out + (x - row.first) * Pixel::kBytes, count);
    // The next part starts where this one ended, so the order of the calls below matters.
    x += Run * count;
  };
  if (row.chroma_shift) {
    // An odd first column is the second half of a pair whose first half lies outside the row. The
    // minimum keeps an empty row from writing that pixel.
    convert.template operator()<1>(std::min(x % 2, row.width));
    convert.template operator()<2>((end - x) / 2);
  }
  // With full chroma this is the whole row; with halved chroma it is the one pixel that may remain
  // after the pairs.
  convert.template operator()<1>(end - x);
}

// A pair of rows that share their chroma, as two calls of `Convert`.
template <auto Convert>
void as_two_rows(PixelFormat format, const YccRow& row, const uint8_t* y_next, uint8_t* pixels,
                 uint8_t* pixels_next) {
  Convert(format, row, pixels);
  // Only the luma changes: the copy keeps the chroma pointers, `first` and `width`, so `y_next`
  // must be indexed by the same columns as row.y.
  YccRow next = row;
  next.y = y_next;
  Convert(format, next, pixels_next);
}

#ifndef XJPEG_PORTABLE_KERNELS

using Planes = const uint8_t* const* const*;
using FullChroma = void(uint32_t width, Planes in, uint32_t first_row, uint8_t** out, int rows);
using HalfChroma = void(uint32_t width, Planes in, uint32_t row, uint8_t** out);

// The entry points for one channel order. XJPEG_ORDER fills them by position, so its names must
// stay in the order of these fields.
struct TurboKernels {
  FullChroma* full;
  HalfChroma* half;
  HalfChroma* half_pair;  // two luma rows with one chroma row
};

#define XJPEG_DECLARE_ORDER(order, unit)                                \
  extern "C" FullChroma jsimd_ycc_ext##order##_convert_##unit;          \
  extern "C" HalfChroma jsimd_h2v1_ext##order##_merged_upsample_##unit, \
      jsimd_h2v2_ext##order##_merged_upsample_##unit;
#define XJPEG_ORDER(order, unit)                                                           \
  {                                                                                        \
    jsimd_ycc_ext##order##_convert_##unit, jsimd_h2v1_ext##order##_merged_upsample_##unit, \
        jsimd_h2v2_ext##order##_merged_upsample_##unit                                     \
  }

// Defines unit_kernels(format).
#define XJPEG_TURBO_KERNELS(unit)                                 \
  XJPEG_DECLARE_ORDER(rgbx, unit)                                 \
  XJPEG_DECLARE_ORDER(bgrx, unit)                                 \
  XJPEG_DECLARE_ORDER(xrgb, unit)                                 \
  TurboKernels unit##_kernels(PixelFormat format) {               \
    if (format == XJPEG_RGBA8888) return XJPEG_ORDER(rgbx, unit); \
    if (format == XJPEG_BGRA8888) return XJPEG_ORDER(bgrx, unit); \
    return XJPEG_ORDER(xrgb, unit);                               \
  }

#ifdef XJPEG_KERNELS_X86
// Each use also defines a function that picks by format. Whatever is neither RGBA8888 nor BGRA8888
// gets the xrgb kernels, so callers must first rule out formats that are not 32 bits wide.
XJPEG_TURBO_KERNELS(sse2)
XJPEG_TURBO_KERNELS(avx2)
#else
XJPEG_TURBO_KERNELS(neon)
#endif

// The kernels want all three rows on a 16-byte boundary; our loop takes the pixels before it. With
// `y_next`, a row of 4:2:0 is converted together with the next, which shares its chroma.
template <TurboKernels (*Kernels)(PixelFormat)>
void convert_with_turbo(PixelFormat format, const YccRow& row, uint8_t* pixels,
                        const uint8_t* y_next = nullptr, uint8_t* pixels_next = nullptr) {
  YccRow lead = row;
  // The negated column, masked, is the distance to the next multiple of 16, or of 32 with halved
  // chroma, so that the chroma column is a multiple of 16 too. From column 40 that is 8 pixels
  // with full chroma, up to 48, and 24 with halved, up to 64, whose chroma column is 32. This
  // aligns the pointers only if column 0 of each plane is aligned.
  lead.width = std::min(-row.first & ((16 << row.chroma_shift) - 1), row.width);
  if (lead.width > 0) {
    portable::ycc_to_pixels(format, lead, pixels);
    lead.y = y_next;
    if (y_next) portable::ycc_to_pixels(format, lead, pixels_next);
  }
  const int count = row.width - lead.width;
  // A short row can end before the boundary, and then the loop above has converted all of it.
  if (count <= 0) return;

  const int x = row.first + lead.width;
  const int chroma = x >> row.chroma_shift;
  const uint8_t* const rows[] = {row.y + x, row.cb + chroma, row.cr + chroma};
  const uint8_t* const luma[] = {row.y + x, y_next ? y_next + x : nullptr};
  // The kernels index by component, then by row. Luma gets a list of two rows for a pair, while
  // each chroma list is read at row 0 only.
  const uint8_t* const* const planes[] = {y_next ? luma : &rows[0], &rows[1], &rows[2]};
  const ptrdiff_t lead_bytes = ptrdiff_t{4} * lead.width;
  uint8_t* out[] = {pixels + lead_bytes, pixels_next ? pixels_next + lead_bytes : nullptr};
  const TurboKernels kernels = Kernels(format);
  // The pair is tested first because its chroma is halved as well. pair_with_turbo passes `y_next`
  // only when chroma_shift is set, which half_pair relies on.
  if (y_next) return kernels.half_pair(count, planes, 0, out);
  if (row.chroma_shift) return kernels.half(count, planes, 0, out);
  kernels.full(count, planes, 0, out, 1);
}

// libjpeg-turbo's kernels write only the 32-bit formats; our loop writes RGB565.
template <TurboKernels (*Kernels)(PixelFormat)>
void row_with_turbo(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  if (rgb_pixel_bytes(format) != 4) return portable::ycc_to_pixels(format, row, pixels);
  convert_with_turbo<Kernels>(format, row, pixels);
}

// Its pair kernel takes 4:2:0 only; other pairs are two rows.
template <TurboKernels (*Kernels)(PixelFormat)>
void pair_with_turbo(PixelFormat format, const YccRow& row, const uint8_t* y_next, uint8_t* pixels,
                     uint8_t* pixels_next) {
  if (rgb_pixel_bytes(format) == 4 && row.chroma_shift) {
    return convert_with_turbo<Kernels>(format, row, pixels, y_next, pixels_next);
  }
  // Reached by RGB565 and by pairs with full chroma across; each row then chooses its own path in
  // row_with_turbo.
  as_two_rows<row_with_turbo<Kernels>>(format, row, y_next, pixels, pixels_next);
}

#endif

}  // namespace

void portable::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  // Turns the run-time format into a compile-time constant, so each format has its own convert_row
  // and the pixel loop never tests the format.
  with_rgb_format(format, [&](auto known) { convert_row<RgbPixel<known()>>(row, pixels); });
}

#if defined(XJPEG_KERNELS_X86)
void sse2::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  row_with_turbo<sse2_kernels>(format, row, pixels);
}

void sse2::ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                             uint8_t* pixels, uint8_t* pixels_next) {
  pair_with_turbo<sse2_kernels>(format, row, y_next, pixels, pixels_next);
}

// Nothing here tests the processor, so the caller must know that it has AVX2.
void avx2_turbo::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  row_with_turbo<avx2_kernels>(format, row, pixels);
}

void avx2_turbo::ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                                   uint8_t* pixels, uint8_t* pixels_next) {
  pair_with_turbo<avx2_kernels>(format, row, y_next, pixels, pixels_next);
}
#elif defined(XJPEG_KERNELS_NEON)
void neon_turbo::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  row_with_turbo<neon_kernels>(format, row, pixels);
}

void neon_turbo::ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                                   uint8_t* pixels, uint8_t* pixels_next) {
  pair_with_turbo<neon_kernels>(format, row, y_next, pixels, pixels_next);
}

void neon::ycc_to_pixels_but_full_chroma(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  // RGB565 stays with our kernel even at full chroma, since neon_turbo would hand it to the
  // portable loop.
  if (row.chroma_shift || rgb_pixel_bytes(format) != 4) {
    return neon::ycc_to_pixels(format, row, pixels);
  }
  neon_turbo::ycc_to_pixels(format, row, pixels);
}
#endif

void ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  kDecodeKernels.ycc_to_pixels(format, row, pixels);
}

void ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                       uint8_t* pixels, uint8_t* pixels_next) {
  // A null entry means that the set has no pair kernel. The fallback then goes through the table
  // once for each row, with the same pixels as result.
  if (present(kDecodeKernels.ycc_to_pixel_pair)) {
    return kDecodeKernels.ycc_to_pixel_pair(format, row, y_next, pixels, pixels_next);
  }
  as_two_rows<ycc_to_pixels>(format, row, y_next, pixels, pixels_next);
}

void rgb_to_pixels(PixelFormat format, const RgbRow& row, uint8_t* pixels) {
  with_rgb_format(format, [&](auto known) {
    // Unlike a YccRow, the planes are read from their pointers on without a `first` offset, so r,
    // g and b must already point at the first pixel wanted.
    vectorized<pack_rgb<RgbPixel<known()>>>(row.r, row.g, row.b, pixels, row.width);
  });
}

}  // namespace xjpeg
