// Blocks of pixels that natives allocate and Java holds as ints.
#pragma once

#include <cstdint>

#include "bindings/jni/handles.h"
#include "bindings/jni/java_pixels.h"
#include "bindings/jni/java_refs.h"
#include "xjpeg/dec_info.h"

// What the natives reckon for one pixel of the record's output format: 2 for RGB565, I420 and NV21,
// 4 for all others, and 0 for a null record.
XJPEG_API unsigned getBytePerPixel(const DecInfo* info);

namespace xjpeg::jni {

// A cleared block, freed at the end of the scope unless it is handed out. Empty when memory runs
// out, for a size of 0, and for one that an int cannot express.
class NativeBuffer : public JavaPixels {
 public:
  explicit NativeBuffer(uint64_t bytes);

  // For a picture: getBytePerPixel bytes a pixel, or what the format needs if that is more, as it
  // is for a subsampled picture one pixel wide.
  NativeBuffer(PixelFormat format, Size size);

  // Makes the block Java's, and returns the int that stands for it.
  jint hand_out() {
    block_.keep();
    return block_.handle();
  }

 private:
  Lease<uint8_t> block_;
};

// The int[] through which the native called `name` hands buffers out; false when it has no element.
class AddressArray : public PinnedArray<jint> {
 public:
  AddressArray(JNIEnv* env, jintArray array, const char* name, const char* tag = kFactoryTag)
      : PinnedArray(env, array) {
    if (size() == 0) log_error(tag, "%s : nativeHandleArray is wrong !", name);
  }

  explicit operator bool() const { return size() != 0; }
};

}  // namespace xjpeg::jni
