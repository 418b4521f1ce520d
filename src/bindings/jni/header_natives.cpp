// The natives that read a JPEG's header: for its size, for its Exif, or to make a decode handle.
#include "bindings/jni/input_file.h"
#include "bindings/jni/jpeg_source.h"
#include "xjpeg/exif.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// Lease makes a fresh deleter of this type when it destroys the object, so the struct must stay
// without state: anything stored in an instance would be lost.
struct DestroyExif {
  void operator()(ExifInfo* exif) const { DORVJ_DestroyExifInfo(exif); }
};

// For natives that need the header only during the call. The request is never registered, so it
// has no handle and goes away with the pointer. Failing to open and failing to parse both give
// null.
RequestPtr open_parsed(const JpegSource& source) {
  RequestPtr request = source.open({});
  return request && source.parse(*request) ? std::move(request) : nullptr;
}

jint get_image_info(JNIEnv* env, const JpegSource& source, jobject options_object) {
  if (!source.given()) return 0;
  const Options options(env, options_object);
  // The fields are checked before the source is opened, so an options object that cannot take the
  // result costs no parsing.
  if (!options.require({field::kWidth, field::kHeight})) return 0;
  const RequestPtr request = open_parsed(source);
  if (!request) return 0;
  report_image_size(*request, options);
  return 1;
}

// Makes the record, registers it and parses the header while this thread holds the lease. The
// handle reaches Java only if the parse succeeds.
jint create_handle(JNIEnv* env, const JpegSource& source, jobject options_object,
                   const InputPolicy& policy, DecOption added_options) {
  if (!source.given()) return 0;
  const Options options(env, options_object);
  if (!options.require({field::kFormat, field::kQualityOverSpeed, field::kDecodeHandle,
                        field::kOptionWord, field::kWidth, field::kHeight})) {
    return 0;
  }
  // Cleared before anything else can fail, so that reused options do not keep the handle of an
  // earlier call. The returns above this line leave the field alone.
  options.set(field::kDecodeHandle, 0);
  // The added options are merged by OR, so Java can ask for more but cannot switch these off.
  const DecOption option = options.get(field::kOptionWord) | added_options;
  // A lease on a new object starts out consumed: a failed parse on the next line returns and
  // thereby destroys the record. A null from open() gives an empty lease.
  RequestLease request(source.open(policy, options.get(field::kFormat), option), kDecodeHandle);
  if (!request || !source.parse(*request)) return 0;
  report_image_size(*request, options);
  options.set(field::kDecodeHandle, request.handle());
  // Without this the record would be destroyed on return and Java would be left with a dead
  // handle. Until the return, another thread that leases the handle waits.
  request.keep();
  return 1;
}

jint hand_out_exif(DecInfo& parsed, const Options& options) {
  Lease<ExifInfo> exif(std::unique_ptr<ExifInfo, DestroyExif>(DORVJ_CreatExifInfo(&parsed)),
                       kExifHandle);
  // Empty either because no ExifInfo was made or because its registry entry could not be
  // allocated; in the second case the lease has already destroyed the ExifInfo.
  if (!exif) return refuse("Exif Parsing Error");
  options.set(field::kExifHandle, exif.handle());
  exif.keep();
  return 1;
}

jint get_stream_offset(JNIEnv* env, const JpegSource& source, jintArray out_array) {
  const PinnedArray<jint> out(env, out_array);
  // Two elements are needed, for the offset and the length. They are written only when a stream is
  // found, so otherwise the array keeps its contents.
  if (!source.given() || out.size() < 2) return 0;
  const RequestPtr request = open_parsed(source);
  uint32_t offset = 0, length = 0;
  const uint32_t found = request ? TOVEKDORV_GetJpegOffset(request.get(), &offset, &length) : 0;
  if (found) {
    out[0] = static_cast<jint>(offset);
    out[1] = static_cast<jint>(length);
  }
  return static_cast<jint>(found);
}

}  // namespace

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetImageInfoFromBuffer)(JNIEnv* env, jclass, jbyteArray data,
                                                            jint offset, jint length,
                                                            jobject options) {
  return get_image_info(env, {env, data, offset, length}, options);
}
XJPEG_FACTORY_ALIAS(nativeGetImageInfoFromBuffer, GetImageInfoFromBuffer);

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetImageInfoFromFile)(JNIEnv* env, jclass, jstring path,
                                                          jobject options) {
  return get_image_info(env, {env, path}, options);
}
XJPEG_FACTORY_ALIAS(nativeGetImageInfoFromFile, GetImageInfoFromFile);

XJPEG_API jint XJPEG_FACTORY_NATIVE(CreateDecodeInfoFromBuffer)(JNIEnv* env, jclass,
                                                                jbyteArray data, jint offset,
                                                                jint length, jobject options) {
  // The decode comes in a later native call, after this one has given the Java array back, so the
  // policy asks for input that outlives the call.
  return create_handle(env, {env, data, offset, length}, options,
                       {.outlives_call = true, .no_memory = {"fail to make byte buffer"}},
                       XJPEG_OPTION_ACCURATE_IDCT);
}
XJPEG_FACTORY_ALIAS(nativeCreateDecBufferInfo, CreateDecodeInfoFromBuffer);

XJPEG_API jint XJPEG_FACTORY_NATIVE(CreateDecodeInfoFromFile)(JNIEnv* env, jclass, jstring path,
                                                              jobject options, jint to_memory) {
  // With to_memory at 0 the limit is 0, and no file size is below that.
  return create_handle(env, {env, path}, options,
                       {.read_files_below = to_memory ? kFactoryFileLimit : 0},
                       XJPEG_OPTION_ACCURATE_IDCT | XJPEG_OPTION_MAIN_IMAGE);
}
XJPEG_FACTORY_ALIAS(nativeCreateDecFileInfo, CreateDecodeInfoFromFile);

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetExifData)(JNIEnv* env, jclass, jstring path, jint handle,
                                                 jobject options_object) {
  const JpegSource source(env, path);
  if (!source.path()) return 0;
  const Options options(env, options_object);
  if (!options.has(field::kExifHandle)) return 0;
  // With no handle, a request made from the path serves for this call alone. Otherwise the
  // registered record is parsed again from the path, which is needed in both cases.
  if (handle == 0) {
    const RequestPtr request = open_parsed(source);
    return request ? hand_out_exif(*request, options) : 0;
  }
  // Not consumed, so the record and its handle survive this call.
  const RequestLease request(handle, kAnyRecordHandle);
  if (!request || getFileSize(source.path()) == 0) return 0;
  return source.parse(*request) ? hand_out_exif(*request, options) : 0;
}
XJPEG_FACTORY_ALIAS(nativeGetExifData, GetExifData);

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetJpegOffsetFromKRFBuffer)(JNIEnv* env, jclass,
                                                                jbyteArray data, jint offset,
                                                                jint length, jintArray out) {
  return get_stream_offset(env, {env, data, offset, length}, out);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(GetJpegOffsetFromKRFFile)(JNIEnv* env, jclass, jstring path,
                                                              jintArray out) {
  return get_stream_offset(env, {env, path}, out);
}
