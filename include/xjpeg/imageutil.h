/* Image utilities that need no codec state: resizing, conversion to RGB565 and alpha blending.
 *
 * Every buffer belongs to the caller, and nothing is kept between calls, so calls on different
 * destinations may run at the same time. A resizer's source and destination must not overlap.
 * The resizers report nothing: a NULL buffer, a size of 0 or less, a negative stride, or an
 * unsupported format or rotation leaves the destination as it was. None of them can fail for lack
 * of memory. */
#ifndef XJPEG_IMAGEUTIL_H_
#define XJPEG_IMAGEUTIL_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/pixel_format.h"

/* ---- Packed RGB: resizing with conversion and rotation ----
 *
 * Either side is XJPEG_RGB565, XJPEG_RGB888, XJPEG_ARGB8888, XJPEG_RGBA8888 or XJPEG_BGRA8888.
 * Strides count pixels. `degrees` is 0, 90, 180 or 270, clockwise. The destination's width and
 * height are those of the picture before it is turned, while its stride is that of the buffer as
 * written: at 90 and 270 degrees the buffer receives `width` rows of `height` pixels.
 *
 * When the size changes the result is opaque; at equal sizes the source's alpha is kept. */

typedef struct ImageDesc {
  int32_t width;
  int32_t height;
  uint8_t* pixels; /* first byte of the top row */
  int32_t reserved1[5];
  PixelFormat format;
  int32_t reserved2[6];
  int32_t stride;
} ImageDesc;

/* Each pixel is the mean of the four source pixels at the quarter points of the area it covers. */
XJPEG_API void zem_resize_ex(ImageDesc src, ImageDesc dst);
XJPEG_API void zem_resize_with_rotate(ImageDesc src, ImageDesc dst, int32_t degrees);

/* Each pixel is the source pixel at the centre of the area it covers. */
XJPEG_API void zem_fast_resize_with_rotate(ImageDesc src, ImageDesc dst, int32_t degrees);

/* Does nothing; exported for the callers that link against it. */
XJPEG_API void zem_resize(ImageDesc src, ImageDesc dst);

/* The same two resizers for one source format each: "Ex" takes the mean, "1S" one sample. */
typedef void RgbResizeFn(const uint8_t* src, int32_t src_width, int32_t src_height,
                         int32_t src_stride, uint8_t* dst, int32_t dst_width, int32_t dst_height,
                         int32_t dst_stride, PixelFormat dst_format, int32_t degrees);
XJPEG_API RgbResizeFn __ZemResizeRGB565Ex;
XJPEG_API RgbResizeFn __ZemResizeRGB888Ex;
XJPEG_API RgbResizeFn __ZemResizeARGB8888Ex;
XJPEG_API RgbResizeFn __ZemResizeRGBA8888Ex;
XJPEG_API RgbResizeFn __ZemResizeBGRA8888Ex;
XJPEG_API RgbResizeFn __zemResizeRGB5651S;
XJPEG_API RgbResizeFn __zemResizeRGB8881S;
XJPEG_API RgbResizeFn __zemResizeARGB88881S;
XJPEG_API RgbResizeFn __zemResizeRGBA88881S;
XJPEG_API RgbResizeFn __zemResizeBGRA88881S;

enum {
  XJPEG_SCALE_FIT = 0, /* keep the aspect ratio, at the top left; also any unassigned mode */
  XJPEG_SCALE_FIT_CENTRED = 1,
  XJPEG_SCALE_STRETCH = 2
};

/* Scales an RGB565 image into another, both without row padding. Pixels around a fitted picture
 * are left alone. Returns 0 when `src` or `dst` is NULL, else 1. */
XJPEG_API int32_t ZemScale(const uint8_t* src, uint32_t src_width, uint32_t src_height,
                           uint8_t* dst, uint32_t dst_width, uint32_t dst_height, int32_t mode);

/* Bicubic resize of an XJPEG_RGB565 or XJPEG_RGB888 image without row padding. The result is
 * pasted into rows dst_rows[dst_y] onwards, from their pixel `dst_x`. */
XJPEG_API void zem_resize_bicubic(const uint8_t* src, uint8_t* const* dst_rows, int32_t src_width,
                                  int32_t src_height, int32_t dst_width, int32_t dst_height,
                                  int32_t dst_x, int32_t dst_y, PixelFormat format);

/* ---- Planes and bands of planes, without row padding ----
 *
 * A result is the sum of four source samples that were each divided by 4 first, so 255 becomes 252
 * and 65535 becomes 65532. A band is some consecutive rows of the dst_width x dst_height picture,
 * in a buffer of its own; those of its rows that lie below the picture receive nothing. */

/* One plane of 8-bit or of 16-bit samples. Overwrites `dst`. */
XJPEG_API void zem_resize_alpha_image(const uint8_t* src, uint8_t* dst, int32_t src_width,
                                      int32_t src_height, int32_t dst_width, int32_t dst_height);
XJPEG_API void zem_resize_alpha_channel(const uint16_t* src, uint16_t* dst, int32_t src_width,
                                        int32_t src_height, int32_t dst_width, int32_t dst_height);

/* Pixels of four bytes, all treated alike. Adds to `dst`, which the caller clears. */
XJPEG_API void zem_resize_rgba8888(const uint8_t* src, uint8_t* dst, int32_t src_width,
                                   int32_t src_height, int32_t dst_width, int32_t dst_height);

/* A band of one 8-bit plane. Adds to the row_count rows of `dst`, which the caller clears. */
XJPEG_API void zem_resize_alpha_mcu_scaler(const uint8_t* src, uint8_t* dst, int32_t src_width,
                                           int32_t src_height, int32_t dst_width,
                                           int32_t dst_height, int32_t start_row,
                                           int32_t row_count);

/* A band of an I420 image and of its alpha plane. Adds to `dst_band`, an I420 image of dst_width x
 * row_count, and to the row_count rows of `dst_alpha_band`; the caller clears both. */
XJPEG_API void zem_resize_mcu_scaler(const uint8_t* src, const uint8_t* src_alpha,
                                     uint8_t* dst_band, uint8_t* dst_alpha_band, int32_t src_width,
                                     int32_t src_height, int32_t dst_width, int32_t dst_height,
                                     int32_t start_row, int32_t row_count);

/* The same for a band of 16 rows and 16-bit alpha, but clears both bands itself. */
XJPEG_API void zem_resize_pax_scaler(const uint8_t* src, const uint16_t* src_alpha,
                                     uint8_t* dst_band, uint16_t* dst_alpha_band, int32_t src_width,
                                     int32_t src_height, int32_t dst_width, int32_t dst_height,
                                     int32_t start_row);

/* Resizes the I420 image at src[0]. When both sides of the result are multiples of 4, dst_rows[0]
 * receives it whole, as an I420 image. Otherwise `dst_rows` holds a pointer for each of its rows:
 * those of Y, then of U, then of V. */
XJPEG_API void zem_resize_yuv420(uint8_t* const* src, uint8_t* const* dst_rows, int32_t src_width,
                                 int32_t src_height, int32_t dst_width, int32_t dst_height);

/* ---- I420 and NV21 frames ----
 *
 * Samples are combined as for planes. The frame is resampled to the requested size rounded up to
 * multiples of 4, and the surplus columns and rows are dropped. All forms give the same bytes. */

typedef void FrameResizeFn(const uint8_t* src, uint8_t* dst, int32_t src_width, int32_t src_height,
                           int32_t dst_width, int32_t dst_height);

/* On worker threads when the source has 1024 rows or more, else on the calling thread. */
XJPEG_API FrameResizeFn tovek_resize_yuv420;
XJPEG_API FrameResizeFn tovek_resize_nv21;

/* Always on the calling thread. */
XJPEG_API FrameResizeFn tovek_resize_yuv420_sg;
XJPEG_API FrameResizeFn tovek_resize_nv21_sg;
XJPEG_API FrameResizeFn tovek_resize_nv21_tp;

/* Always in bands, on four worker threads that end with the call. */
XJPEG_API FrameResizeFn tovek_resize_yuv420_tps;
XJPEG_API FrameResizeFn tovek_resize_nv21_tps;

/* Convert a full-range I420 or NV21 frame, whose neutral chroma is 127, into width x height RGB565
 * pixels. Always return 1. */
XJPEG_API int32_t zem_BrontYUV420toRGB565(const uint8_t* i420, int32_t width, int32_t height,
                                          uint16_t* dst);
XJPEG_API int32_t zem_BrontPYV0420toRGB565(const uint8_t* nv21, int32_t width, int32_t height,
                                           uint16_t* dst);

/* ---- Alpha blending ---- */

typedef int32_t BlendMode;
enum {
  XJPEG_BLEND_RGB888 = 5, /* three colour bytes and an alpha byte, onto three colour bytes */
  XJPEG_BLEND_RGB565 = 6  /* XJPEG_RGB565A8 onto XJPEG_RGB565 */
};

/* Draws the overlay `src` of width x height pixels onto `dst` with its top left corner at (x, y).
 * Neither has row padding; alpha 255 is opaque. Returns 1, or else 0 with nothing written and the
 * reason in debug_DorvCodecError: a NULL buffer, an unknown mode, or an overlay that does not lie
 * inside the destination. */
XJPEG_API int32_t TOVEKDORV_CODEC_Blend(const uint8_t* src, uint8_t* dst, int32_t width,
                                        int32_t height, int32_t dst_width, int32_t dst_height,
                                        int32_t x, int32_t y, BlendMode mode);

#endif
