// The convenience API's encodes on the calling thread, with and without a resize.
#include "xjpeg/encode.h"

#include "bindings/capi/frame.h"
#include "pixel/format.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "xjpeg/convenience.h"
#include "xjpeg/imageutil.h"

using namespace xjpeg;
using namespace xjpeg::capi;

namespace {

// Borrows the pixels; whoever builds a Frame keeps them alive until the encode returns.
struct Frame {
  const uint8_t* pixels;
  Size size;
  PixelFormat format;
};

// ToFile and ToBuffer offer the same `encode(RawInfo&, int)`, which is all that the templates
// below ask of a destination. A further destination needs only that member.
struct ToFile {
  const char* path;

  int encode(RawInfo& raw, int quality) const {
    return DBG_TOVEKDORV_PEncodeJpegToFile(&raw, path, quality);
  }
};

struct ToBuffer {
  uint8_t** bytes;
  uint32_t* size;

  int encode(RawInfo& raw, int quality) const {
    // The encoder wants a signed size. The signed and unsigned forms of one integer type may alias
    // each other, so the cast is allowed.
    return TOVEKDORV_PEncodeJpegToBuffer(&raw, bytes, reinterpret_cast<int32_t*>(size), quality);
  }
};

template <class Destination>
int encode(const Frame& frame, Destination destination, int quality) {
  // All the synchronous encodes end up here, so this one check covers the frames with and without
  // a resize.
  if (!is_frame_format(frame.format)) return 0;
  // Zeroed first, so that the fields not set below, such as the EXIF pointer, reach the encoder as
  // zero or null.
  RawInfo raw{};
  raw.width = frame.size.width;
  raw.height = frame.size.height;
  // The field is not const, though the frame is handed in as const.
  raw.pixels = const_cast<uint8_t*>(frame.pixels);
  raw.format = frame.format;
  // Packed YUYV is encoded with I422 sampling; the other formats name their own sampling.
  raw.samplingFormat = frame.format == XJPEG_YUYV ? XJPEG_I422 : frame.format;
  return destination.encode(raw, quality);
}

// Null for a format without one, which is logged if it is a frame format.
FrameResizeFn* resizer_for(PixelFormat format) {
  // Logs the refused format and returns null, so that each case below can refuse in one
  // expression.
  const auto refuse = [](const char* name) -> FrameResizeFn* {
    log_info(kTag, "XJPG resizeEncodeJPEGToFile - not support %s resize", name);
    return nullptr;
  };
  switch (format) {
    case XJPEG_I420:
      return tovek_resize_yuv420;
    case XJPEG_NV21:
      return tovek_resize_nv21;
    case XJPEG_RGBA8888:
      return refuse("rgba8888");
    case XJPEG_BGRA8888:
      return refuse("bgra8888");
    case XJPEG_YUYV:
      return refuse("yuyv8888");
    case XJPEG_NV12:
      return refuse("nv12");
    default:
      return nullptr;
  }
}

template <class Destination>
int encode_scaled(const Frame& frame, Size size, Destination destination, int quality) {
  // Looked up before the sizes are compared, so a format without a resizer is refused even when
  // nothing needs scaling: RGBA from 100 x 100 to 100 x 100 returns 0 here, while encodeJPEGToFile
  // would go on to encode it.
  FrameResizeFn* const resize = resizer_for(frame.format);
  if (!resize) return 0;
  // Equal sizes need no second buffer. The checks below are skipped too, and the encoder gets the
  // frame as it came.
  if (size == frame.size) return encode(frame, destination, quality);

  constexpr Size kLargest{XJPEG_ENCODE_MAX_SIDE, XJPEG_ENCODE_MAX_SIDE};
  // The resizer returns no status, so bad sizes have to be caught before it runs. Only the target
  // is held to the largest side; the source just has to be non-empty.
  if (!frame.pixels || frame.size.empty() || size.empty() || !kLargest.holds(size)) return 0;
  Buffer<uint8_t> resized;
  if (!resized.allocate(buffer_bytes(frame.format, size))) return 0;
  resize(frame.pixels, resized.data(), frame.size.width, frame.size.height, size.width,
         size.height);
  // `resized` lives until this call returns, which is as long as the encoder borrows its pixels.
  return encode({resized.data(), size, frame.format}, destination, quality);
}

}  // namespace

int encodeJPEGToFile(const uint8_t* frame, int width, int height, PixelFormat format,
                     const char* path, int quality) {
  log_info(kTag, "XJPG encodeJPEGToFile - %s", DORVJ_GetVersion());
  return encode({frame, {width, height}, format}, ToFile{path}, quality);
}

int encodeJPEGToBuffer(const uint8_t* frame, int width, int height, PixelFormat format,
                       uint8_t** out, uint32_t* out_size, int quality) {
  log_info(kTag, "XJPG encodeJPEGToFile - %s", DORVJ_GetVersion());
  return encode({frame, {width, height}, format}, ToBuffer{out, out_size}, quality);
}

// Behaves exactly as encodeJPEGToFile, including its log line.
int encodeJPEGToFileOpt(const uint8_t* frame, int width, int height, PixelFormat format,
                        const char* path, int quality) {
  return encodeJPEGToFile(frame, width, height, format, path, quality);
}

int encodeJPEGToBufferOpt(const uint8_t* frame, int width, int height, PixelFormat format,
                          uint8_t** out, uint32_t* out_size, int quality) {
  return encodeJPEGToBuffer(frame, width, height, format, out, out_size, quality);
}

// The source size comes before the target size, and both are plain ints, so swapped arguments
// would still compile.
int encodeScaledJPEGToFile(const uint8_t* frame, int src_width, int src_height, int dst_width,
                           int dst_height, PixelFormat format, const char* path, int quality) {
  log_info(kTag, "XJPG resizeEncodeJPEGToFile - %s", DORVJ_GetVersion());
  return encode_scaled({frame, {src_width, src_height}, format}, {dst_width, dst_height},
                       ToFile{path}, quality);
}

int encodeScaledJPEGToBuffer(const uint8_t* frame, int src_width, int src_height, int dst_width,
                             int dst_height, PixelFormat format, uint8_t** out, uint32_t* out_size,
                             int quality) {
  log_info(kTag, "XJPG resizeEncodeJPEGToBuffer - %s", DORVJ_GetVersion());
  return encode_scaled({frame, {src_width, src_height}, format}, {dst_width, dst_height},
                       ToBuffer{out, out_size}, quality);
}
