// Encoding a picture as horizontal strips at the same time. Each strip is a band in a buffer of its
// own, and the bands joined in order are exactly what one thread would have written.
#pragma once

#include <cstdint>

#include "xjpeg/encode.h"

namespace xjpeg::enc {

struct EncodeStrip {
  RawInfo raw;
  uint8_t* outBuf;  // a block of malloc()
  int32_t outSize;  // its capacity before the encode, the strip's length after it
  int32_t quality;
  int32_t result;  // 1 once the strip has been encoded
  int32_t done;    // 1 once that has been tried
};

// Encodes one strip into its buffer, whatever the name says. Returns 0.
XJPEG_API int _zem_tencode_jpeg_to_file(EncodeStrip* strip);

// Threads pay only for tall pictures, and a progressive scan needs the whole picture.
inline bool is_worth_strips(const RawInfo& raw) {
  constexpr int32_t kMinHeight = 512;
  return raw.height >= kMinHeight && !raw.progressive;
}

// For a record with pixels that is worth strips. `caller` names the entry point in the log.
bool encode_strips_to_file(const char* caller, const RawInfo& raw, const char* path,
                           int32_t quality);
bool encode_strips_to_buffer(const char* caller, const RawInfo& raw, uint8_t** buf, int32_t* size,
                             int32_t quality);

}  // namespace xjpeg::enc
