// Input records that own their pixels.
#include "pixel/format.h"
#include "platform/codec_error.h"
#include "platform/memory.h"
#include "xjpeg/encode.h"

// Callers fill this record themselves, so its 32-bit size is part of the interface.
static_assert(sizeof(void*) != 4 || sizeof(RawInfo) == 60);

using namespace xjpeg;

namespace {

constexpr Size kMaxSize{50000, 50000};  // one more than the encoder takes

RawInfo* refuse(int32_t error) {
  set_codec_error(error);
  return nullptr;
}

}  // namespace

RawInfo* TOVEKDORV_CreateRawInfo(int32_t width, int32_t height, PixelFormat format) {
  const Size size{width, height};
  if (size.empty()) return refuse(XJPEG_CODEC_ERROR_SIZE);
  if (!kMaxSize.holds(size)) return nullptr;
  Owned<RawInfo> raw = make_owned<RawInfo>();
  if (!raw) return refuse(XJPEG_CODEC_ERROR_NULL);

  if (format == XJPEG_RGB565_ALT || buffer_bytes(format, size) == 0) {
    set_codec_error(XJPEG_CODEC_ERROR_FORMAT);
    format = XJPEG_RGB565;
  }
  raw->width = width;
  raw->height = height;
  raw->format = format;
  raw->samplingFormat = XJPEG_I420;

  const uint64_t bytes = buffer_bytes(format, size);
  if (bytes > PTRDIFF_MAX) return nullptr;
  raw->pixels = static_cast<uint8_t*>(TOVEKDORV_OsMalloc(bytes));
  if (!raw->pixels) return nullptr;
  TOVEKDORV_OsMemset(raw->pixels, 0, bytes);
  return raw.release();
}

void TOVEKDORV_DestroyRawInfo(RawInfo* raw) {
  if (raw) TOVEKDORV_OsFree(raw->pixels);
  TOVEKDORV_OsFree(raw);
}
