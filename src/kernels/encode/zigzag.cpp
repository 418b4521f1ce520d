// Zig-zag reordering. NEON gathers a block's bytes with table look-ups: a look-up reads at most
// 32 bytes (two rows) on 32-bit ARM and 64 bytes (four rows) on 64-bit ARM, so each group of output
// coefficients takes one look-up for each group of rows that it draws from.
#include "kernels/encode/zigzag.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kernels/cpu.h"
#include "pixel/zigzag.h"

#if defined(XJPEG_KERNELS_NEON)
#include <arm_neon.h>
#endif

namespace xjpeg {

void portable_to_zigzag(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) {
    int16_t natural[kBlockSize];
    std::copy_n(blocks, kBlockSize, natural);
#pragma GCC unroll 64
    for (int k = 0; k < kBlockSize; ++k) blocks[k] = natural[DORVJ_NATURAL_ORDER[k]];
  }
}

#if defined(XJPEG_KERNELS_NEON)
namespace {

constexpr int kBlockBytes = kBlockSize * sizeof(int16_t);
#if defined(__aarch64__)
constexpr int kTableBytes = 64, kVectorBytes = 16;
#else
constexpr int kTableBytes = 32, kVectorBytes = 8;
#endif
constexpr int kTables = kBlockBytes / kTableBytes, kVectors = kBlockBytes / kVectorBytes;

// For output vector v and table t, the byte of the table that each lane takes, or 0xFF where the
// lane's byte lies in another table.
using Indices = std::array<std::array<std::array<uint8_t, kVectorBytes>, kTables>, kVectors>;
constexpr Indices kIndices = [] {
  Indices indices{};
  for (int byte = 0; byte < kBlockBytes; ++byte) {
    const int source = 2 * DORVJ_NATURAL_ORDER[byte / 2] + byte % 2;
    for (int table = 0; table < kTables; ++table) {
      const int offset = source - table * kTableBytes;
      const bool inside = offset >= 0 && offset < kTableBytes;
      indices[byte / kVectorBytes][table][byte % kVectorBytes] =
          static_cast<uint8_t>(inside ? offset : 0xFF);
    }
  }
  return indices;
}();

constexpr bool draws_from(int vector, int table) {
  return std::ranges::any_of(kIndices[vector][table], [](uint8_t index) { return index != 0xFF; });
}

#if defined(__aarch64__)
using Bytes = uint8x16_t;
using Table = uint8x16x4_t;

// Output vector `kVector` from the tables it draws from, the first by a plain look-up.
template <int kVector, size_t... kTable>
XJPEG_INLINE Bytes gather(const std::array<Table, kTables>& tables,
                          std::index_sequence<kTable...>) {
  Bytes bytes{};
  bool first = true;
  const auto take = [&]<int kT>() {
    if constexpr (draws_from(kVector, kT)) {
      const Bytes indices = vld1q_u8(kIndices[kVector][kT].data());
      bytes = first ? vqtbl4q_u8(tables[kT], indices) : vqtbx4q_u8(bytes, tables[kT], indices);
      first = false;
    }
  };
  (take.template operator()<kTable>(), ...);
  return bytes;
}

template <size_t... kVector>
XJPEG_INLINE void reorder_block(uint8_t* block, std::index_sequence<kVector...>) {
  std::array<Table, kTables> tables;
  for (int t = 0; t < kTables; ++t) tables[t] = vld1q_u8_x4(block + t * kTableBytes);
  const std::array<Bytes, kVectors> out = {
      gather<kVector>(tables, std::make_index_sequence<kTables>())...};
  for (int v = 0; v < kVectors; ++v) vst1q_u8(block + v * kVectorBytes, out[v]);
}

XJPEG_INLINE void reorder_block(uint8_t* block) {
  reorder_block(block, std::make_index_sequence<kVectors>());
}
#else
// The compiler keeps the four tables, which a look-up takes in four consecutive registers, on the
// stack, so the look-ups are written out: the block in d0-d15, indices in d16-d23, the output in
// d24-d31, and for each output vector the look-ups of kLookups in order.
constexpr int count_lookups() {
  int count = 0;
  for (int v = 0; v < kVectors; ++v) {
    for (int t = 0; t < kTables; ++t) count += draws_from(v, t);
  }
  return count;
}

constexpr auto kLookups = [] {
  std::array<std::array<uint8_t, kVectorBytes>, count_lookups()> lookups{};
  int n = 0;
  for (int v = 0; v < kVectors; ++v) {
    for (int t = 0; t < kTables; ++t) {
      if (draws_from(v, t)) lookups[n++] = kIndices[v][t];
    }
  }
  return lookups;
}();
static_assert(kLookups.size() == 32, "the look-ups below are written for 32");

XJPEG_INLINE void reorder_block(uint8_t* block) {
  const uint8_t* in = block;
  uint8_t* out = block;
  const uint8_t* indices = kLookups[0].data();
  asm volatile(
      "vld1.8 {d0-d3}, [%[in]]!\n"
      "vld1.8 {d4-d7}, [%[in]]!\n"
      "vld1.8 {d8-d11}, [%[in]]!\n"
      "vld1.8 {d12-d15}, [%[in]]\n"
      "vld1.8 {d16-d19}, [%[indices]]!\n"
      "vtbl.8 d24, {d0-d3}, d16\n"
      "vtbx.8 d24, {d4-d7}, d17\n"
      "vtbl.8 d25, {d0-d3}, d18\n"
      "vtbl.8 d26, {d4-d7}, d19\n"
      "vld1.8 {d20-d23}, [%[indices]]!\n"
      "vtbx.8 d26, {d8-d11}, d20\n"
      "vtbl.8 d27, {d0-d3}, d21\n"
      "vtbx.8 d27, {d4-d7}, d22\n"
      "vtbl.8 d28, {d0-d3}, d23\n"
      "vld1.8 {d16-d19}, [%[indices]]!\n"
      "vtbx.8 d28, {d4-d7}, d16\n"
      "vtbx.8 d28, {d8-d11}, d17\n"
      "vtbl.8 d29, {d8-d11}, d18\n"
      "vtbx.8 d29, {d12-d15}, d19\n"
      "vld1.8 {d20-d23}, [%[indices]]!\n"
      "vtbl.8 d30, {d0-d3}, d20\n"
      "vtbx.8 d30, {d4-d7}, d21\n"
      "vtbl.8 d31, {d0-d3}, d22\n"
      "vtbx.8 d31, {d4-d7}, d23\n"
      "vst1.8 {d24-d27}, [%[out]]!\n"
      "vst1.8 {d28-d31}, [%[out]]!\n"
      "vld1.8 {d16-d19}, [%[indices]]!\n"
      "vtbl.8 d24, {d8-d11}, d16\n"
      "vtbx.8 d24, {d12-d15}, d17\n"
      "vtbl.8 d25, {d8-d11}, d18\n"
      "vtbx.8 d25, {d12-d15}, d19\n"
      "vld1.8 {d20-d23}, [%[indices]]!\n"
      "vtbl.8 d26, {d0-d3}, d20\n"
      "vtbx.8 d26, {d4-d7}, d21\n"
      "vtbl.8 d27, {d4-d7}, d22\n"
      "vtbx.8 d27, {d8-d11}, d23\n"
      "vld1.8 {d16-d19}, [%[indices]]!\n"
      "vtbx.8 d27, {d12-d15}, d16\n"
      "vtbl.8 d28, {d8-d11}, d17\n"
      "vtbx.8 d28, {d12-d15}, d18\n"
      "vtbl.8 d29, {d4-d7}, d19\n"
      "vld1.8 {d20-d23}, [%[indices]]!\n"
      "vtbx.8 d29, {d8-d11}, d20\n"
      "vtbl.8 d30, {d12-d15}, d21\n"
      "vtbl.8 d31, {d8-d11}, d22\n"
      "vtbx.8 d31, {d12-d15}, d23\n"
      "vst1.8 {d24-d27}, [%[out]]!\n"
      "vst1.8 {d28-d31}, [%[out]]!\n"
      : [in] "+r"(in), [out] "+r"(out), [indices] "+r"(indices)
      :
      : "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12",
        "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25",
        "d26", "d27", "d28", "d29", "d30", "d31");
}
#endif

}  // namespace

void to_zigzag(int16_t* blocks, uint32_t count) {
  auto* bytes = reinterpret_cast<uint8_t*>(blocks);
  for (; count > 0; --count, bytes += kBlockBytes) reorder_block(bytes);
}
#else
void to_zigzag(int16_t* blocks, uint32_t count) { portable_to_zigzag(blocks, count); }
#endif

}  // namespace xjpeg
