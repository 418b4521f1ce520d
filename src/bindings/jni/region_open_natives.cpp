// The natives that open a region decoder, ask it for the image's size, and close it.
#include <algorithm>
#include <array>

#include "bindings/jni/input_file.h"
#include "bindings/jni/jpeg_source.h"
#include "xjpeg/region.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// Both ways to a region decoder put these on the record: build_map before its scan, and
// nativeNewInstanceWithOpt on a record that is already decoding.
constexpr DecOption kRegionOptions = XJPEG_OPTION_REGION_MAP | XJPEG_OPTION_ACCURATE_IDCT;
constexpr Size kSmallestImage{16, 16};
// The JPEG start-of-image marker FF D8, then the FF with which the next marker has to begin.
constexpr std::array<uint8_t, 3> kSignature{0xFF, 0xD8, 0xFF};

// The limit comes to 10485761, one more than 10 MiB, so that "below" still takes in a file of
// exactly 10 MiB.
constexpr InputPolicy kFileInput{.read_files_below = (10 << 20) + 1,
                                 .short_read = {"XJPG - Failed File Read", kRegionTag},
                                 .no_record = {"Can't Create DecInfo", kRegionTag}};
// Later natives go on reading the input after this call, and its hold on the Java array, have
// ended.
constexpr InputPolicy kArrayInput{.outlives_call = true, .no_record = {}};

// A new TovekBitmapRegionDecoderInternal, whose constructor does not run.
class Instance {
 public:
  enum Voice { kQuiet, kLogFailure };

  // Looks up the class, the object and the field in that order, each only if the one before it was
  // found. The field therefore stands for all three, which is what the bool operator relies on,
  // and the message names the first step that failed.
  Instance(JNIEnv* env, Voice voice) : env_(env) {
    const LocalRef type(env, env->FindClass("com/tovekware/vexa/TovekBitmapRegionDecoderInternal"));
    if (type) object_ = checked(env, env->AllocObject(type.get()));
    if (object_) handle_field_ = find_int_field(env, type.get(), "mHandle");
    if (handle_field_ || voice == kQuiet) return;
    refuse(!type      ? "Can't find class TovekBitmapDecoder\n"
           : !object_ ? "Can't find an object of TovekBitmapDecoder"
                      : "Can't find field mHandle\n",
           kRegionTag);
  }

  explicit operator bool() const { return handle_field_ != nullptr; }

  // Makes the object the request's one owner, and returns it.
  jobject adopt(RequestLease& request) const {
    // The kind changes only for a lease from nativeNewInstanceWithOpt, which arrives as a decode
    // handle; open_decoder's already has it. From here on the natives that ask for kRegionHandle
    // find the record.
    env_->SetIntField(object_, handle_field_, request.handle());
    request.change_kind(kRegionHandle);
    request.keep();
    return object_;
  }

 private:
  JNIEnv* env_;
  jobject object_ = nullptr;
  jfieldID handle_field_ = nullptr;
};

// The length is tested first because first(3) on a shorter span is undefined. Empty input simply
// has no signature.
bool has_signature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kSignature.size() &&
         std::ranges::equal(bytes.first(kSignature.size()), kSignature);
}

// Reads three bytes, so that a file of another type is turned down before a record is made for it.
bool file_has_signature(const char* path) {
  const InputFile file(path);
  if (!file) {
    log_error(kRegionTag, "Can't open file : %s\n", path);
    return false;
  }
  std::array<uint8_t, kSignature.size()> start{};
  if (file.size() < std::ssize(start))
    return refuse("file size is under JPEG_MAGIC_CODE_SIZE \n", kRegionTag);
  // A failed read and a wrong signature end in the same message.
  return (file.read_start(start) && has_signature(start)) ||
         refuse("Maigic Code is not jpeg \n", kRegionTag);
}

// The order matters: the size test uses what read_header stored in the record, and the options
// must be set before the scan runs.
bool build_map(DecInfo& info) {
  if (!read_header(info) || !image_size(info).holds(kSmallestImage)) {
    return refuse("Image File is not JPEG\n", kRegionTag);
  }
  TOVEKDORV_SetDecOption(&info, kRegionOptions);
  return TOVEKDORV_ScanHuffmanInfo(&info) == 1 || refuse("JPEG Scan fail\n", kRegionTag);
}

// Expects an instance that tested true, since adopt writes through its field. The options object
// must have the decode handle field, or nothing is scanned.
jobject open_decoder(JNIEnv* env, const Instance& instance, const JpegSource& source,
                     const InputPolicy& policy, jobject options_object) {
  RequestLease request(source.open(policy, XJPEG_RGBA8888), kRegionHandle);
  if (!request) return nullptr;
  const Options options(env, options_object, {"Illegal option %s", kRegionTag});
  if (!options.require({field::kDecodeHandle})) return nullptr;

  // Java sees the handle this early so that another thread can cancel the scan.
  options.set(field::kDecodeHandle, request.handle());
  if (build_map(*request)) return instance.adopt(request);
  // The record is not handed to Java after a failed scan, so its number must not stay behind in
  // the options.
  options.set(field::kDecodeHandle, 0);
  return nullptr;
}

// Logs an illegal handle but still returns the empty lease, so callers have to test it before they
// touch the record.
RequestLease lease_decoder(jint handle, HandleKinds kinds = kRegionHandle) {
  RequestLease request(handle, kinds);
  if (!request) refuse("Illegal handle\n", kRegionTag);
  return request;
}

}  // namespace

XJPEG_API jobject XJPEG_REGION_NATIVE(nativeNewInstance)(JNIEnv* env, jclass, jstring path,
                                                         jboolean /*unused*/, jobject options) {
  const JpegSource source(env, path);
  if (!source.path()) return nullptr;
  const Instance instance(env, Instance::kLogFailure);
  // The instance comes first: without an object to own the decoder there is no point in opening
  // the file.
  if (!instance || !file_has_signature(source.path())) return nullptr;
  return open_decoder(env, instance, source, kFileInput, options);
}

XJPEG_API jobject XJPEG_REGION_NATIVE(nativeNewInstanceBuffer)(JNIEnv* env, jclass, jbyteArray data,
                                                               jint offset, jint length,
                                                               jboolean /*unused*/,
                                                               jobject options) {
  const JpegSource source(env, data, offset, length);
  const Instance instance(env, Instance::kQuiet);
  if (!instance || !has_signature(source.bytes())) return nullptr;
  return open_decoder(env, instance, source, kArrayInput, options);
}

XJPEG_API jobject XJPEG_REGION_NATIVE(nativeNewInstanceWithOpt)(JNIEnv* env, jclass,
                                                                jobject /*unused*/, jint handle) {
  // Takes over a decode that has already begun, so there must be decoder state. No scan runs here;
  // the map is whatever the record already has.
  RequestLease request(handle, kDecodeHandle);
  if (!request || !request->iter_state) return nullptr;
  const Instance instance(env, Instance::kLogFailure);
  if (!instance) return nullptr;
  TOVEKDORV_SetDecOption(request.get(), kRegionOptions);
  return instance.adopt(request);
}

XJPEG_API jint XJPEG_REGION_NATIVE(nativeGetWidth)(JNIEnv*, jclass, jint handle) {
  const RequestLease request = lease_decoder(handle);
  // 0 is the answer for an illegal handle.
  return request ? request->image_width : 0;
}

XJPEG_API jint XJPEG_REGION_NATIVE(nativeGetHeight)(JNIEnv*, jclass, jint handle) {
  const RequestLease request = lease_decoder(handle);
  return request ? request->image_height : 0;
}

// Also takes a decode handle, which a caller may clean in place of finishing its decode.
XJPEG_API jint XJPEG_REGION_NATIVE(nativeClean)(JNIEnv*, jclass, jint handle) {
  RequestLease request = lease_decoder(handle, kAnyRecordHandle);
  // The record goes when the lease leaves scope, after the return value is worked out. An illegal
  // handle is logged and gives 0.
  request.consume();
  return request ? 1 : 0;
}
