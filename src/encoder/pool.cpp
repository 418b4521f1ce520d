// The encoder's pool, and the arrays of rows that come from it.
#include "encoder/pool.h"

#include "encoder/log.h"

namespace xjpeg::enc {
namespace {

constexpr Failure kNoSampleRows = out_of_memory(3900);
constexpr Failure kNoBlockRows = out_of_memory(3970);

template <class T>
T* allocate_array(JEInfo* je, uint64_t count) {
  // Checked before the multiplication, which could otherwise wrap and yield a block smaller than
  // asked for.
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(__zem_enc_fake_malloc(je, static_cast<size_t>(count) * sizeof(T)));
}

template <class T>
T** allocate_rows(JEInfo* je, uint64_t row_length, uint32_t rows, uint32_t* misalignment) {
  T** list = allocate_array<T*>(je, rows);
  // If this second block fails, the list stays in its slot until the pool is released.
  T* data = list ? allocate_array<T>(je, row_length * rows) : nullptr;
  if (!data) return nullptr;
  for (uint32_t row = 0; row < rows; ++row) list[row] = data + row * row_length;
  if (misalignment) *misalignment = 0;
  return list;
}

}  // namespace

void* __zem_enc_fake_malloc(JEInfo* je, size_t size) {
  EncPool& pool = je->pool;
  if (pool.used == pool.slots.size()) return nullptr;
  // The slot counts as used even when its allocation then fails.
  auto& slot = pool.slots[pool.used++];
  return slot.allocate(size) ? slot.data() : nullptr;
}

void __zem_enc_fake_free(JEInfo* je, void* block) {
  for (auto& slot : je->pool.slots) {
    if (slot.data() == block) slot = {};
  }
}

SampleArray __zem_jpeg_enc_alloc_sample_arry(JEInfo* je, uint32_t samples_per_row, uint32_t rows,
                                             uint32_t* misalignment) {
  // Padding the length keeps every row start aligned, since rows follow each other without gaps.
  const uint32_t row_length = en_round_up_pow2(samples_per_row, kVectorBytes);
  const SampleArray array = allocate_rows<uint8_t>(je, row_length, rows, misalignment);
  if (!array) log_failure(__func__, kNoSampleRows);
  return array;
}

BlockArry __zem_jpeg_enc_alloc_block_arry(JEInfo* je, uint32_t blocks_per_row, uint32_t rows,
                                          uint32_t* misalignment) {
  // Counted in coefficients, not blocks, and widened first so that the product cannot wrap at 32
  // bits.
  const uint64_t row_length = uint64_t{blocks_per_row} * kBlockSize;
  const BlockArry array = allocate_rows<int16_t>(je, row_length, rows, misalignment);
  if (!array) log_failure(__func__, kNoBlockRows);
  return array;
}

uint32_t en_round_up_pow2(uint32_t value, uint32_t alignment) {
  return round_up_pow2(value, alignment);
}

}  // namespace xjpeg::enc
