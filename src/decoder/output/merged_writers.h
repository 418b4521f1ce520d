// The writers that take YCbCr rows straight from the strip, with their chroma still subsampled.
#pragma once

#include <type_traits>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Installs the writer for the frame's sampling and the output format, or none when the picture is
// resampled or its sampling fits no writer. Needs the upsample methods.
void choose_merged_writer(JpegInfo& ji);

// The one without a format in its name serves all other formats.
using MergedWriter = std::remove_pointer_t<MergedWriterFn>;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV420;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV420_toRGB565;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV420_toRGBA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV420_toBGRA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H2V1;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGB565;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGBA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toBGRA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H1V2;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGB565;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGBA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toBGRA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV444;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV444_toRGB565;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV444_toRGBA8888;
XJPEG_API MergedWriter DORVJ_YcbcrWriteOutput1to1_YUV444_toBGRA8888;

}  // namespace xjpeg
