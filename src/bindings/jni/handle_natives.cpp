// The natives that spend a decode handle on one decode, and those that cancel or abandon one.
#include "bindings/jni/native_buffer.h"
#include "bindings/jni/request.h"
#include "decoder/frontend/dec_record.h"
#include "xjpeg/bands.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// The choice between serial and parallel rests on the area of the whole image after scaling by
// sample, not on the size the caller asks for; that size goes to decode_whole alone.
jint decode_picture(DecInfo& info, const JavaPixels& out, Size size, int sample) {
  const bool parallel = is_large_decode(area(scaled_size(info, sample)), sample);
  return decode_whole(info, out, size, sample, parallel);
}

// An out without memory gives 0 with no message from here, since the LockedBitmap or DirectBuffer
// constructor is where a failed lock or a missing address is reported.
jint decode_part(DecInfo& info, const JavaPixels& out, Rect rect, int sample) {
  if (!out) return 0;
  const Rect scaled = scale_rect(image_size(info), rect, sample);
  // The test is on the rectangle after scaling, so it also refuses one that had pixels in the full
  // image but has none left at this sample.
  if (scaled.size().empty()) return refuse("Width and Height coudn't be Zero");
  return decode_rect(info, out, scaled, scaled_size(info, sample));
}

}  // namespace

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFile)(JNIEnv* env, jclass, jint handle,
                                                        jobject bitmap, jint width, jint height,
                                                        jint sample) {
  const RequestLease request = take_request_for(bitmap, handle);
  if (!request) return 0;
  // The bitmap is a temporary, so it is unlocked at the end of this statement, before request goes
  // out of scope and ends its lease.
  return decode_picture(*request, LockedBitmap(env, bitmap, kLockFailed), {width, height}, sample);
}
XJPEG_FACTORY_ALIAS(nativeDecodeJPEG, DecodeJPEGFromFile);

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGThumbnail)(JNIEnv* env, jclass, jint handle,
                                                         jobject bitmap, jint width, jint height,
                                                         jint sample) {
  const RequestLease request = take_request_for(bitmap, handle);
  if (!request) return 0;
  // This goes to decode_thumbnail, so the choice made in decode_picture is not made here.
  return decode_thumbnail(*request, LockedBitmap(env, bitmap, kLockFailed), {width, height},
                          sample);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGThumbnailToBuffer)(JNIEnv* env, jclass, jint handle,
                                                                 jobject buffer, jint width,
                                                                 jint height, jint sample) {
  const RequestLease request = take_request_for(buffer, handle);
  if (!request) return 0;
  return decode_picture(*request, DirectBuffer(env, buffer, kNoBufferAddress), {width, height},
                        sample);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGThumbnailToNativeBuffer)(
    JNIEnv* env, jclass, jint handle, jintArray address_out, jint width, jint height, jint sample) {
  // Both tests come before the request is taken, so a call without a handle or an array leaves the
  // registry as it was.
  if (!handle || !address_out) return 0;
  const AddressArray addresses(env, address_out,
                               "DecodeJPEGFromFileIter4KVRToNativeBufferArrayForMidpoint");
  if (!addresses) return 0;
  // The size and sample are tested only after this, so a bad one ends the lease just as a finished
  // decode does.
  const RequestLease request = take_request(handle);
  const Size size{width, height};
  // A sample of 0 has to be turned away here, because the pixel count below divides by it.
  if (!request || size.empty() || sample < 1) return 0;

  NativeBuffer buffer(request->out_format, size);
  if (!buffer) return refuse("DecodeJPEGThumbnailToNativeBuffer : Out of memory.");
  // The height is widened first so that the product is made in 64 bits. The divisions drop
  // remainders: 4001 x 3001 at sample 2 gives 3001 * 2000 / 2 = 3001000.
  const int64_t pixels = int64_t{request->image_height} * (request->image_width / sample) / sample;
  if (!decode_whole(*request, buffer, size, sample, is_large_decode(pixels, sample))) return 0;
  // The address is handed over only after a successful decode; on the earlier returns the Java
  // array gets no address.
  addresses[0] = buffer.hand_out();
  return 1;
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(PartialDecodeJPEGFromFile)(JNIEnv* env, jclass, jint handle,
                                                               jobject bitmap, jint x, jint y,
                                                               jint w, jint h, jint sample) {
  const RequestLease request = take_request_for(bitmap, handle);
  if (!request) return 0;
  // Declared after request, so it is destroyed first: the pixels are unlocked while the lease
  // still holds the record.
  const LockedBitmap out(
      env, bitmap, {"PartialDecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=%d"});
  return decode_part(*request, out, {x, y, w, h}, sample);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(PartialDecodeJPEGToBuffer)(JNIEnv* env, jclass, jint handle,
                                                               jobject buffer, jint x, jint y,
                                                               jint w, jint h, jint sample) {
  const RequestLease request = take_request_for(buffer, handle);
  if (!request) return 0;
  return decode_part(*request, DirectBuffer(env, buffer, kNoBufferAddress), {x, y, w, h}, sample);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(AbortJPEGFromFileIter)(JNIEnv*, jclass, jint handle) {
  const RequestLease request = take_request(handle);
  // A lease is the sole use of a record, so the abort cannot overlap another thread's lease. The
  // two cancels below go past the lease instead.
  return request ? TOVEKDORV_AbortJPEGIter(request.get()) : 0;
}

XJPEG_API void XJPEG_FACTORY_NATIVE(RegionMapCancel)(JNIEnv*, jclass, jint handle) {
  // The kinds make the cast valid: both bits of kAnyRecordHandle, 1 and 2, stand for a DecInfo,
  // while a buffer (4) or Exif (8) handle finds nothing. The decoding thread may be using the
  // record at this moment, hence the shared store. An unknown handle is ignored without a report.
  interrupt_handle(handle, kAnyRecordHandle, [](void* info) {
    store_shared(static_cast<DecInfo*>(info)->cancel, XJPEG_CANCELLED);
  });
}

XJPEG_API void XJPEG_FACTORY_NATIVE(DecodeCancel)(JNIEnv*, jclass, jint handle) {
  interrupt_handle(handle, kAnyRecordHandle,
                   [](void* info) { cancel_decode(*static_cast<DecInfo*>(info)); });
}
