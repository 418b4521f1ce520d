// Arrays of sample rows, padded for the vector kernels.
#include "decoder/output/sample_array.h"

#include <cstring>

#include "decoder/output/output_stage.h"
#include "kernels/decode/pixel_rows.h"
#include "pixel/color.h"

namespace xjpeg {

// Allocates sample rows as a list of pointers into one block, with the row starts a whole number
// of vectors apart, and hands them to an owning SampleArray.
SampleRows DORVJ_AllocSampleArry(JpegInfo* ji, uint32_t width, uint32_t rows, int32_t* align) {
  if (align) *align = 0;
  const uint64_t stride = round_up<uint64_t>(width, kVectorBytes);
  // Computed in 64 bits, so that a large size is refused below instead of wrapping to a small
  // allocation.
  const uint64_t bytes = stride * rows + kSampleRowSlack;
  if (width == 0 || rows == 0 || bytes > INT32_MAX) return nullptr;

  const auto list = static_cast<SampleRows>(DORV_FakeMalloc(ji, rows * sizeof(uint8_t*)));
  if (!list) return nullptr;
  const auto samples = static_cast<uint8_t*>(DORV_FakeMalloc(ji, bytes));
  if (!samples) {
    DORV_FakeFree(list);
    return nullptr;
  }
  // Samples that no later step writes then read as colourless in a chroma plane, not as leftover
  // memory.
  std::memset(samples, kNeutralChroma, bytes);
  for (uint32_t row = 0; row < rows; ++row) list[row] = samples + row * stride;
  return list;
}

bool allocate_samples(SampleArray& array, Size size) {
  array.reset(DORVJ_AllocSampleArry(nullptr, size.width, size.height, nullptr));
  return array != nullptr;
}

}  // namespace xjpeg
