// The row converters: which source rows reach which output rows.
//
// A colour space has a name for the whole picture, one for a rectangle of it and mostly one for
// enlarging. All three sample the same positions, so a rectangle is a crop of the whole.
#pragma once

#include <type_traits>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

using RowConverter = std::remove_pointer_t<RowConverterFn>;

// The mean of four samples.
XJPEG_API RowConverter DORVJ_DoGrayConvert;
XJPEG_API RowConverter DORVJ_DoGrayConvert_Partial;
XJPEG_API RowConverter DORVJ_DoGrayUpscaleConvert;
XJPEG_API RowConverter DORVJ_DoRgbConvert;
XJPEG_API RowConverter DORVJ_DoRgbConvert_Partial;
XJPEG_API RowConverter DORVJ_DoRgbUpscaleConvert;
XJPEG_API RowConverter DORVJ_DoCMYKToRgb;
XJPEG_API RowConverter DORVJ_DoCMYKToRgb_Partial;
XJPEG_API RowConverter DORVJ_DoYCCKToRgb;
XJPEG_API RowConverter DORVJ_DoYCCKToRgb_Partial;
XJPEG_API RowConverter DORVJ_DoYcbcrToRgb;
XJPEG_API RowConverter DORVJ_DoYcbcrToRgb_Partial;
XJPEG_API RowConverter DORVJ_DoYcbcrToUpscaleRgb;

// The nearest sample.
XJPEG_API RowConverter DORVJ_DoFastYcbcrToRgb;
XJPEG_API RowConverter DORVJ_DoFastYcbcrToRgb_Partial;
XJPEG_API RowConverter DORVJ_DoFastYcbcrToUpscaleRgb;

}  // namespace xjpeg
