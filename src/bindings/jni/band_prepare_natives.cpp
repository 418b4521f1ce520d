// The natives that prepare a band decode, and those that carry its resume points to and from Java.
#include "bindings/jni/band_request.h"
#include "decoder/control/bands/mid_point_blob.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

using Blob = PinnedArray<const uint8_t>;

// With 100 bytes and an offset of 20, the span covers the last 80. The subtraction is done in 64
// bits, so no offset can overflow it. The span points into the pinned array and must not outlive
// the blob.
std::span<const uint8_t> from_offset(const Blob& blob, jint offset) {
  return blob.range(offset, static_cast<int64_t>(blob.size()) - offset);
}

jint prepare(BandRequest& request, jint width, jint height) {
  // A region decoder's request may only go on with a preparation that it came with.
  if (request.belongs_to_region_decoder() && !request->iter_state) return 0;
  const IterStatus status = TOVEKDORV_PrepareJPEGIter(request.get(), width, height);
  // Only a failure gives up the handle. Other statuses are passed on without settle, because the
  // band natives still need the prepared request.
  return status == XJPEG_ITER_FAILED ? request.fail() : status;
}

}  // namespace

XJPEG_API jint XJPEG_FACTORY_NATIVE(PrepareJPEGFromFileIter)(JNIEnv*, jclass, jint handle,
                                                             jint width, jint height) {
  BandRequest request(handle);
  return request ? prepare(request, width, height) : 0;
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(PrepareJPEGFromFileIterMidpoint)(JNIEnv* env, jclass,
                                                                     jint handle, jbyteArray blob,
                                                                     jint offset, jint width,
                                                                     jint height) {
  BandRequest request(handle);
  if (!request) return 0;
  log_error(kFactoryTag, "prepare called useMIDPoint");
  // Noted before prepare runs, because a missing `iter_state` is the sign that this handle has not
  // been prepared. Only then are the points loaded; later calls leave the request's points alone.
  const bool is_first_call = !request->iter_state;
  if (!blob) {
    // A missing blob is no failure; the preparation goes on without resume points.
    log_error(kFactoryTag, "prepare useMIDPoint is null");
  } else if (is_first_call && !load_mid_points(*request, from_offset(Blob(env, blob), offset))) {
    return request.fail();
  }
  const jint status = prepare(request, width, height);
  // The whole-number ratio of the picture to the output: 4000 columns prepared at a width of 1000
  // give 4. A width of zero or less falls back to 1, which also avoids a division by zero.
  request->sample_size = width > 0 ? request->image_width / width : 1;
  return status;
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGGetMidpoint)(JNIEnv* env, jclass, jint handle,
                                                           jobject bitmap, jbyteArray blob_array,
                                                           jint count, jint width, jint height,
                                                           jint sample) {
  const RequestLease request = take_request_for(bitmap, handle);
  if (!request) return 0;
  const PinnedArray<uint8_t> blob(env, blob_array);
  if (blob_array) {
    // Points that the request already holds would pass for this decode's.
    if (!blob_holds(blob.size(), count) || request->mid_point_count != 0) return 0;
    request->mid_point_count = count;
  }
  const LockedBitmap out(env, bitmap, kLockFailed);
  if (!out) return 0;
  const jint result = decode_thumbnail(*request, out, {width, height}, sample);
  // Without a blob the decode's result stands. With one, a failure to store the points turns even
  // a successful decode into 0, so the caller never takes an unfilled blob for a good one.
  return !blob || store_mid_points(*request, blob.span()) ? result : 0;
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetMidPointCount)(JNIEnv* env, jclass, jbyteArray blob,
                                                      jint offset) {
  // A blob from which no count can be read gives 0, the same answer as one that holds no points.
  // The temporary blob stays pinned until the count has been read.
  return mid_point_blob_count(from_offset(Blob(env, blob), offset)).value_or(0);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetJPEGMidPoint)(JNIEnv*, jclass, jint handle, jint divisor,
                                                     jint index) {
  const BandRequest request(handle);
  return request ? TOVEKDORV_GetJPEGMidPoint(request.get(), divisor, index) : 0;
}

// Applications call it, and expect nothing of it.
XJPEG_API jint XJPEG_FACTORY_NATIVE(GetMidpoint)(JNIEnv*, jclass, jbyteArray) { return 1; }
