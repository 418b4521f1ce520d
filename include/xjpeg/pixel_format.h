/* Pixel layouts and rotations, numbered alike for the decoder, the encoder and the utilities. */
#ifndef XJPEG_PIXEL_FORMAT_H_
#define XJPEG_PIXEL_FORMAT_H_

#include <stdint.h>

/* Rows and planes follow each other without padding. For a picture of w x h pixels, cw and ch are
 * w / 2 and h / 2 rounded up; the comments give the size of a buffer in bytes. */
typedef int32_t PixelFormat;
enum {
  XJPEG_RGB565 = 0,     /* 2wh: 16-bit words in native byte order, red in the top bits */
  XJPEG_RGB888 = 1,     /* 3wh */
  XJPEG_I420 = 2,       /* wh + 2 cw ch: planes Y, U, V */
  XJPEG_I422 = 3,       /* wh + 2 cw h */
  XJPEG_GRAY8 = 4,      /* wh */
  XJPEG_ARGB8888 = 5,   /* 4wh: bytes A, R, G, B */
  XJPEG_RGB565A8 = 6,   /* 3wh: RGB565 and an alpha byte */
  XJPEG_RGBA8888 = 7,   /* 4wh: bytes R, G, B, A */
  XJPEG_BGRA8888 = 8,   /* 4wh: bytes B, G, R, A */
  XJPEG_RGB565_ALT = 9, /* a second code for XJPEG_RGB565 */
  XJPEG_I440 = 14,      /* wh + 2 w ch */
  XJPEG_I444 = 15,      /* 3wh */
  XJPEG_YUYV = 17,      /* 4 cw h: bytes Y, U, Y, V for each pair of pixels */
  XJPEG_NV21 = 18,      /* wh + 2 cw ch: plane Y, then a plane of V, U pairs */
  XJPEG_NV12 = 19       /* wh + 2 cw ch: plane Y, then a plane of U, V pairs */
};

/* Clockwise turns, as they stand in a decode's option word. */
typedef uint32_t Rotation;
#define XJPEG_ROTATE_0 0
#define XJPEG_ROTATE_90 4
#define XJPEG_ROTATE_180 8
#define XJPEG_ROTATE_270 12

#endif
