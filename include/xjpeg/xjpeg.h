/* The whole C interface of libxjpegformondrel.so. */
#ifndef XJPEG_XJPEG_H_
#define XJPEG_XJPEG_H_

#include "xjpeg/api.h"
#include "xjpeg/bands.h"
#include "xjpeg/convenience.h"
#include "xjpeg/dec_handle.h"
#include "xjpeg/dec_info.h"
#include "xjpeg/decode.h"
#include "xjpeg/encode.h"
#include "xjpeg/encode_error.h"
#include "xjpeg/encode_mcu.h"
#include "xjpeg/error.h"
#include "xjpeg/exif.h"
#include "xjpeg/imageutil.h"
#include "xjpeg/io.h"
#include "xjpeg/java_handles.h"
#include "xjpeg/mid_point.h"
#include "xjpeg/os.h"
#include "xjpeg/pixel_format.h"
#include "xjpeg/region.h"
#include "xjpeg/rotate.h"
#include "xjpeg/stats.h"
#include "xjpeg/threadpool.h"

#endif
