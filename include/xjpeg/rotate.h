/* Turning a finished image in place. */
#ifndef XJPEG_ROTATE_H_
#define XJPEG_ROTATE_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/pixel_format.h"

/* Turn the width x height image in `image` clockwise; after a quarter turn it is `height` pixels
 * wide. They take RGB565, the four-byte RGB formats, I420, NV21 and NV12, and need a temporary of
 * the image's size. Images of more than 512 rows are shared with four worker threads.
 *
 * Return 1, or 0 with the image unchanged: it is NULL or empty, has another format, or memory ran
 * out. XJPEG_RGB888 is the exception: it gives 1 but is not turned. */
XJPEG_API int32_t DORVJ_RotateImage90(uint8_t* image, int32_t width, int32_t height,
                                      PixelFormat format);
XJPEG_API int32_t DORVJ_RotateImage180(uint8_t* image, int32_t width, int32_t height,
                                       PixelFormat format);
XJPEG_API int32_t DORVJ_RotateImage270(uint8_t* image, int32_t width, int32_t height,
                                       PixelFormat format);

/* The same, with the worker threads at any height. Returns 0 for a `rotation` other than
 * XJPEG_ROTATE_90, XJPEG_ROTATE_180 and XJPEG_ROTATE_270. */
XJPEG_API int32_t DORVJ_FastRotateImage(uint8_t* image, int32_t width, int32_t height,
                                        PixelFormat format, Rotation rotation);

#endif
