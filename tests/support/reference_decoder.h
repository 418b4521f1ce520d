// The decode that ours is judged against: libjpeg-turbo's with the accurate inverse DCT, chroma
// upsampled by replication and no block smoothing.
#pragma once

#include <span>
#include <string>

#include "support/picture.h"

namespace xjpeg::testing {

enum class ReferenceOutput {
  kRgba,        // not from CMYK or YCCK
  kRgb,         // likewise
  kGray,        // likewise
  kCmyk,        // from CMYK or YCCK only
  kComponents,  // the file's own components, upsampled and interleaved but not converted
};

struct ReferenceOptions {
  ReferenceOutput output = ReferenceOutput::kRgba;
  int scale_eighths = 8;  // the DCT scale: 4 is half size
};

struct Reference : Picture {
  bool ok = false;      // if not, there are no pixels
  int warnings = 0;     // about damage that the decoder went past
  std::string message;  // the error, or else the first warning
};

// Takes any bytes at all.
Reference reference_decode(std::span<const uint8_t> jpeg, const ReferenceOptions& options = {});

struct Transcoded {
  Bytes jpeg;  // empty when libjpeg-turbo gave up
  int warnings = 0;
  std::string message;
};

// The coefficients that libjpeg-turbo reads from a file, damage and all, written again by it as a
// sound file with the same frame and restart interval; progressive by the usual script if asked.
Transcoded reference_transcode(std::span<const uint8_t> jpeg, bool as_progressive);

}  // namespace xjpeg::testing
