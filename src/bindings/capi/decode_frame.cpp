// The convenience API's decodes.
#include "xjpeg/decode.h"

#include "bindings/capi/frame.h"
#include "decoder/frontend/dec_record.h"
#include "pixel/format.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "xjpeg/convenience.h"

using namespace xjpeg;
using namespace xjpeg::capi;

namespace {

// A size of zero means that `input` is a path; a positive size is the byte count of a JPEG in
// memory. A null input, a negative size, a failed creation and a failed parse all come back as
// null.
DecInfoPtr open_parsed(const void* input, int size, PixelFormat format) {
  if (!input || size < 0) return nullptr;
  const IoType type = size ? XJPEG_IO_MEMORY : XJPEG_IO_PATH;
  DecInfoPtr info(TOVEKDORV_CreateDecInfo(type, input, size, format, XJPEG_OPTION_MAIN_IMAGE));
  HeaderInfo header{};
  if (!info || !TOVEKDORV_Parser(info.get(), &header)) return nullptr;
  return info;
}

}  // namespace

int decodeJPEG(const void* input, int size, uint8_t* out, int width, int height,
               PixelFormat format) {
  log_info(kTag, "XJPG decodeJPEG - %s\n", DORVJ_GetVersion());
  // Checked before the input is opened, so a refused format costs no parse.
  if (!out || !is_frame_format(format)) return 0;
  const DecInfoPtr info = open_parsed(input, size, format);
  return info ? TOVEKDORV_PDecodeJPEG(info.get(), out, width, height, 1) : 0;
}

DecInfo* getExif(const void* input, int size) {
  log_info(kTag, "XJPG decodeJPEG - %s", DORVJ_GetVersion());
  DecInfoPtr info = open_parsed(input, size, XJPEG_RGBA8888);
  if (!info) return nullptr;

  // The parse has already filled in the picture's size. The division rounds down: 1000 x 500 gives
  // 125 x 62.
  const Size eighth{info->image_width / 8, info->image_height / 8};
  Buffer<uint8_t> pixels;
  if (!pixels.allocate(buffer_bytes(XJPEG_RGBA8888, eighth))) return nullptr;
  // These fields must be set before the decode call below, which gets the same width.
  info->partial = 1;
  info->rect_w = eighth.width;
  if (!TOVEKDORV_DecodeJPEG(info.get(), pixels.data(), eighth.width, eighth.height)) return nullptr;
  // The pixels are dropped here and only the handle leaves. The caller now owns it and gives it
  // back through destroyExif.
  return info.release();
}

int destroyExif(DecInfo* info) { return info && TOVEKDORV_DestroyDecInfo(info); }
