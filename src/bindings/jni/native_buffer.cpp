// Blocks of pixels that Java holds as ints, and the natives that free them.
#include "bindings/jni/native_buffer.h"

#include <algorithm>
#include <cstring>

#include "bindings/jni/native.h"
#include "pixel/format.h"
#include "platform/memory.h"

namespace xjpeg::jni {
namespace {

unsigned reckoned_pixel_bytes(PixelFormat format) {
  return format == XJPEG_RGB565 || format == XJPEG_I420 || format == XJPEG_NV21 ? 2 : 4;
}

// The gray size serves as a 64-bit pixel count. For 100 x 100 in I420 the format needs 15000 bytes
// but 20000 are reckoned, so the block gets 20000, which is what callers of getBytePerPixel count
// on.
uint64_t picture_bytes(PixelFormat format, Size size) {
  const uint64_t needed = buffer_bytes(format, size);
  const uint64_t reckoned = buffer_bytes(XJPEG_GRAY8, size) * reckoned_pixel_bytes(format);
  return std::max(needed, reckoned);
}

Owned<uint8_t> allocate(uint64_t bytes) {
  // The check stands before the cast, which could otherwise cut a large count down to a small
  // block where size_t has 32 bits.
  if (bytes == 0 || bytes > INT32_MAX) return nullptr;
  return Owned<uint8_t>(static_cast<uint8_t*>(TOVEKDORV_OsMalloc(static_cast<size_t>(bytes))));
}

}  // namespace

NativeBuffer::NativeBuffer(uint64_t bytes) : block_(allocate(bytes), kBufferHandle) {
  // On failure the inherited pointer and size are left alone, so the buffer reads as empty.
  if (!block_) return;
  data_ = block_.get();
  size_ = static_cast<size_t>(bytes);
  std::memset(data_, 0, size_);
}

NativeBuffer::NativeBuffer(PixelFormat format, Size size)
    : NativeBuffer(picture_bytes(format, size)) {}

}  // namespace xjpeg::jni

using namespace xjpeg::jni;

unsigned getBytePerPixel(const DecInfo* info) {
  return info ? reckoned_pixel_bytes(info->out_format) : 0;
}

XJPEG_API void XJPEG_FACTORY_NATIVE(recycleNativeBuffer)(JNIEnv*, jclass, jint address) {
  release_handle(address, kBufferHandle | kExifHandle);
}

// Takes buffer handles only, where recycleNativeBuffer also takes Exif handles. The result is 1
// whatever the address was.
XJPEG_API jint XJPEG_FACTORY_NATIVE(DestroyMidpointInfo)(JNIEnv*, jclass, jint address) {
  release_handle(address, kBufferHandle);
  return 1;
}
