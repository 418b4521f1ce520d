// The natives that open, decode and release a JPEG in one call.
#include <algorithm>
#include <cmath>
#include <optional>

#include "bindings/jni/jpeg_source.h"
#include "decoder/control/setup/request.h"
#include "pixel/format.h"
#include "pixel/turn_steps.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// `outlives_call` stays false, so an array is decoded in place without a copy. `short_read` has no
// text, so a file that ends early fails without a message of its own.
constexpr InputPolicy kOneShotInput{.read_files_below = kFactoryFileLimit,
                                    .no_memory = {"fail to malloc file buffer"},
                                    .no_record = {"fail to create decodinf info"}};

constexpr char kNullArgument[] = "parameter is null";
constexpr Complaint kNoAddressForArray{
    "nativeDecodeByteArrayToBuffer : NewDirectByteBuffer() failed ! error=%d"};

// The whole image, or `rect` of it, as the options ask. It must not outlive its source.
class OneShotDecode {
 public:
  OneShotDecode(JNIEnv* env, const JpegSource& source, jobject options,
                std::optional<Rect> rect = {})
      : env_(env), source_(source), options_(options), rect_(rect) {}

  jobject to_new_bitmap() {
    // Must be set before plan(), which settles the shown size, and with it the bitmap's size, from
    // this flag.
    shown_upright_ = true;
    if (!plan()) return nullptr;
    // The caller never sees this bitmap but as a picture, so it must get pixels of its own size.
    if (rgb_pixel_bytes(request_->out_format) != rgb_pixel_bytes(XJPEG_RGBA8888)) {
      refuse("illegal option field inPreferredConfig");
      return nullptr;
    }
    const jobject bitmap = createBitmap(env_, output_.width, output_.height);
    if (!bitmap) {
      refuse("createBitmap fail");
      return nullptr;
    }
    // The lock is a temporary of the condition, so it is destroyed before the bitmap is returned
    // or recycled. A failed decode recycles the bitmap here, since the caller gets null and could
    // not do it.
    if (decode(LockedBitmap(env_, bitmap, kLockFailed))) return bitmap;
    recycleBitmap(env_, bitmap);
    return nullptr;
  }

  jint to_buffer(jobject buffer, Complaint no_address) {
    // The buffer is looked at only once the plan holds, so bad options or an unreadable header are
    // reported first.
    return plan() ? decode(DirectBuffer(env_, buffer, no_address)) : 0;
  }

  jint to_array(jintArray array) {
    if (!plan()) return 0;
    // The element type is not const, so the decoded pixels go back to Java when this scope ends,
    // after decode() has returned. The span carries the array's length along with its address.
    const PinnedArray<jint> elements(env_, array);
    if (!elements) kNoBufferAddress.log(0);
    return decode(JavaPixels(elements.span()));
  }

 private:
  // Reads the options and the header, and settles the output's size.
  bool plan() {
    if (!source_.given() || !options_) return refuse(kNullArgument);
    const Options options(env_, options_, {"illegal option %s"});
    // An options object of another class, or a missing Options class, fails here too, because
    // require() is false for an empty Options.
    if (!options.require({field::kFormat, field::kQualityOverSpeed, field::kOptionWord,
                          field::kWidth, field::kHeight, field::kSampleSize})) {
      return false;
    }
    // A sample size of 0 or less counts as 1, which also keeps plan_whole from dividing by zero.
    sample_ = std::max(options.get(field::kSampleSize), 1);
    // Read before report_image_size is handed the same options object, so these are the sizes that
    // the caller passed.
    const Size wanted{options.get(field::kWidth), options.get(field::kHeight)};

    // Needs no message for a null request of its own: a record that cannot be created and a lack
    // of memory are logged inside open().
    request_ =
        source_.open(kOneShotInput, options.get(field::kFormat), options.get(field::kOptionWord));
    if (!request_) return false;
    if (!read_header(*request_)) return refuse("not supported file type");
    if (image_size(*request_).empty()) return refuse("not supported image size");
    report_image_size(*request_, options);
    // Depends on the header read above, and must precede both plans, which scale from `shown_`.
    shown_ = shown_size();
    return rect_ ? plan_rect() : plan_whole(wanted);
  }

  bool plan_whole(Size wanted) {
    // Each side is settled by itself: a given value is taken as it is, and 0 means the shown side
    // divided by the sample size. With sample 2, a side of 1001 gives 500.5, which rounds to 501.
    // With width 300 and height 0 only the height is scaled, so the proportions can change.
    const auto side = [this](int32_t given, int32_t whole) {
      const float scaled = static_cast<float>(whole) / static_cast<float>(sample_);
      return given ? given : static_cast<int32_t>(std::lroundf(scaled));
    };
    output_.width = side(wanted.width, shown_.width);
    output_.height = side(wanted.height, shown_.height);
    // Reached when scaling rounds a side away: 1 pixel at sample 4 gives 0.25, which becomes 0.
    return !output_.size().empty() || refuse("not supported decoding size");
  }

  // The image's size as the decode shows it. A bitmap takes the size of the picture turned as the
  // option word says, so that it fills the bitmap, and a rectangle is one of that picture; the
  // buffer forms keep the stored size, by which their callers lay out their memory.
  Size shown_size() {
    const Size stored = image_size(*request_);
    // When the Exif cannot be read, the decode fails for the same reason.
    if (!shown_upright_ || !apply_exif_orientation(*request_)) return stored;
    // The option word is read only after apply_exif_orientation has run on the request. With a
    // quarter turn, a stored 4000 x 3000 image is shown as 3000 x 4000.
    const Rotation rotation = request_->option & XJPEG_OPTION_ROTATION_MASK;
    return is_quarter_turn(rotation) ? Size{stored.height, stored.width} : stored;
  }

  bool plan_rect() {
    // The caller's rectangle is in pixels of the unscaled picture, the output in pixels of the
    // scaled one. The message below therefore prints the scaled values, not those that were
    // passed.
    output_ = scale_rect(shown_, *rect_, sample_);
    if (!output_.size().empty()) return true;
    log_error(kFactoryTag, "incorrect rect size - x : %d, y : %d, w : %d, h : %d", output_.x,
              output_.y, output_.width, output_.height);
    return false;
  }

  jint decode(const JavaPixels& out) {
    // `output_` is a place within the scaled picture, so the decoder also needs that picture's
    // whole size. A whole decode has no such place and passes the output size alone.
    if (rect_) return decode_rect(*request_, out, output_, scaled_size(shown_, sample_));
    const Size size = output_.size();
    return decode_whole(*request_, out, size, sample_, is_large_decode(area(size), sample_));
  }

  JNIEnv* env_;
  // Refers to the caller's object, in these natives a temporary of the same statement.
  const JpegSource& source_;
  jobject options_;
  std::optional<Rect> rect_;

  // Stays false for the buffer and array forms, which then never apply the Exif orientation while
  // planning.
  bool shown_upright_ = false;
  // Null until plan() opens it, so decode() may run only after plan() has returned true.
  RequestPtr request_;
  int sample_ = 1;
  // The size before sampling, with its sides swapped if a bitmap is to show a quarter turn.
  Size shown_;
  Rect output_;
};

}  // namespace

XJPEG_API jobject XJPEG_FACTORY_NATIVE(nativeDecodeByteArray)(JNIEnv* env, jclass, jbyteArray data,
                                                              jint offset, jint length,
                                                              jobject options) {
  // The braces make a JpegSource that lives to the end of this statement. It is created before the
  // OneShotDecode and so destroyed after it, which means that the request is gone before the
  // array's elements are released. Splitting the expression so that the source dies earlier would
  // leave the request with a dangling address.
  return OneShotDecode(env, {env, data, offset, length}, options).to_new_bitmap();
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeDecodeByteArrayToBuffer)(JNIEnv* env, jclass,
                                                                   jbyteArray data, jobject out,
                                                                   jint offset, jint length,
                                                                   jobject options) {
  return OneShotDecode(env, {env, data, offset, length}, options)
      .to_buffer(out, kNoAddressForArray);
}

XJPEG_API jobject XJPEG_FACTORY_NATIVE(nativeDecodeFile)(JNIEnv* env, jclass, jstring path,
                                                         jobject options) {
  return OneShotDecode(env, {env, path}, options).to_new_bitmap();
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeDecodeFileToBuffer)(JNIEnv* env, jclass, jstring path,
                                                              jobject out, jobject options) {
  // A null buffer is refused before the path is converted or the file opened.
  if (!out) return refuse(kNullArgument);
  return OneShotDecode(env, {env, path}, options).to_buffer(out, kNoBufferAddress);
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativeDecodeFileToIntBuffer)(JNIEnv* env, jclass, jstring path,
                                                                 jintArray out, jobject options) {
  if (!out) return refuse(kNullArgument);
  return OneShotDecode(env, {env, path}, options).to_array(out);
}

XJPEG_API jobject XJPEG_FACTORY_NATIVE(nativePartialDecodeFile)(JNIEnv* env, jclass, jstring path,
                                                                jint x, jint y, jint w, jint h,
                                                                jobject options) {
  // The rectangle is one of the upright picture, because to_new_bitmap takes the orientation into
  // account before it scales.
  return OneShotDecode(env, {env, path}, options, Rect{x, y, w, h}).to_new_bitmap();
}

XJPEG_API jobject XJPEG_FACTORY_NATIVE(nativePartialDecodeByteArray)(JNIEnv* env, jclass,
                                                                     jbyteArray data, jint offset,
                                                                     jint length, jint x, jint y,
                                                                     jint w, jint h,
                                                                     jobject options) {
  return OneShotDecode(env, {env, data, offset, length}, options, Rect{x, y, w, h}).to_new_bitmap();
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(nativePartialDecodeByteArrayToBuffer)(
    JNIEnv* env, jclass, jbyteArray data, jobject out, jint offset, jint length, jint x, jint y,
    jint w, jint h, jobject options) {
  if (!out) return refuse(kNullArgument);
  // Here the rectangle is one of the image as stored, even if the option word asks for a turn.
  return OneShotDecode(env, {env, data, offset, length}, options, Rect{x, y, w, h})
      .to_buffer(out, kNoAddressForArray);
}
