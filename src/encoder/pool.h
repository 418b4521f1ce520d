// The blocks of one encode. They are freed together when its record is released.
#pragma once

#include <new>

#include "encoder/state.h"

namespace xjpeg::enc {

// An uncleared block aligned for the vector kernels, or null. A record serves 100 in its life.
XJPEG_API void* __zem_enc_fake_malloc(JEInfo* je, size_t size);

// Frees one block early. Any other pointer is ignored.
XJPEG_API void __zem_enc_fake_free(JEInfo* je, void* block);

// A list of rows that lie in one block, each aligned and padded for the vector kernels, or null.
// `misalignment`, where given, receives 0.
XJPEG_API SampleArray __zem_jpeg_enc_alloc_sample_arry(JEInfo* je, uint32_t samples_per_row,
                                                       uint32_t rows, uint32_t* misalignment);
XJPEG_API BlockArry __zem_jpeg_enc_alloc_block_arry(JEInfo* je, uint32_t blocks_per_row,
                                                    uint32_t rows, uint32_t* misalignment);

// The first multiple of `alignment`, a power of two, that is not below `value`.
XJPEG_API uint32_t en_round_up_pow2(uint32_t value, uint32_t alignment);

// A cleared T, or null.
template <class T>
T* make_pooled(JEInfo* je) {
  static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= kVectorBytes);
  void* block = __zem_enc_fake_malloc(je, sizeof(T));
  return block ? new (block) T{} : nullptr;
}

}  // namespace xjpeg::enc
