// The public encode calls: they check their arguments and choose between one thread and strips.
#include <algorithm>

#include "encoder/api/strips.h"
#include "encoder/input/planes.h"
#include "encoder/log.h"
#include "encoder/tables/quantization.h"
#include "platform/codec_error.h"
#include "xjpeg/encode.h"

using namespace xjpeg;
using namespace xjpeg::enc;

namespace {

// Checks the arguments of the public calls, then hands the picture on. What is missing goes
// through one helper, which sets the codec error and logs the number of the failed check. The
// plain calls clamp the quality and encode on one thread. The other two send tall baseline
// pictures to the strip encoder, and pass the quality on as given.
enum MissingArgument {
  kFileNoRecordOrPath = 626,
  kFileNoPixels = 637,
  kStripFileNoArgument = 733,
  kBufferNoPointer = 1233,
  kBufferNoRecordOrBlock = 1240,
  kBufferNoPixels = 1251,
  kBufferNoSize = 1260,
  kStripBufferNoArgument = 1316,
};

int refuse(const char* function, MissingArgument cause) {
  set_codec_error(XJPEG_CODEC_ERROR_NULL);
  return log_failure(function, cause);
}

int32_t clamped(int32_t quality) { return std::clamp(quality, kMinQuality, kMaxQuality); }

}  // namespace

int TOVEKDORV_EncodeJpegToFile(const RawInfo* raw, const char* path, int32_t quality) {
  if (!raw || !path) return refuse(__func__, kFileNoRecordOrPath);
  if (!has_pixels(*raw)) return refuse(__func__, kFileNoPixels);
  return zem_enc_jpeg_to_file(raw, path, clamped(quality));
}

int TOVEKDORV_EncodeJpegToBuffer(const RawInfo* raw, uint8_t** buf, int32_t* size,
                                 int32_t quality) {
  // `buf` is tested before `*buf` is read. The log tells a null `buf` (1233) from a null record or
  // block (1240).
  if (!buf) return refuse(__func__, kBufferNoPointer);
  if (!raw || !*buf) return refuse(__func__, kBufferNoRecordOrBlock);
  if (!has_pixels(*raw)) return refuse(__func__, kBufferNoPixels);
  if (!size) return refuse(__func__, kBufferNoSize);
  return zem_enc_jpeg_to_buffer(raw, buf, size, clamped(quality));
}

int DBG_TOVEKDORV_PEncodeJpegToFile(const RawInfo* raw, const char* path, int32_t quality) {
  if (!raw || !path || !has_pixels(*raw)) return refuse(__func__, kStripFileNoArgument);
  // A baseline picture of 512 rows goes to strips, one of 511 rows or a progressive one to a
  // single thread.
  if (is_worth_strips(*raw)) return encode_strips_to_file(__func__, *raw, path, quality);
  return zem_enc_jpeg_to_file(raw, path, quality);
}

int TOVEKDORV_PEncodeJpegToBuffer(RawInfo* raw, uint8_t** buf, int32_t* size, int32_t quality) {
  if (!raw || !buf || !size || !has_pixels(*raw)) return refuse(__func__, kStripBufferNoArgument);
  if (is_worth_strips(*raw)) return encode_strips_to_buffer(__func__, *raw, buf, size, quality);
  // Changes the caller's record: with bandMode left set, the front end would encode a band and not
  // the whole picture.
  raw->bandMode = 0;
  return zem_enc_jpeg_to_buffer(raw, buf, size, quality);
}
