/*
 * Moves resume points between DecInfo and a flat byte block. Loading reads the count, checks it
 * against the block's size, builds every point in local storage and only then swaps them into the
 * record. Storing makes the same size check before it writes.
 */
#include "decoder/control/bands/mid_point_blob.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/memory.h"

namespace xjpeg {
namespace {

// Index 0 lies right behind the 4-byte count. With the count itself as the index, this is the size
// of the whole blob, which is how blob_holds uses it.
constexpr size_t record_offset(int index) { return sizeof(int32_t) + index * sizeof(MidPoint); }

}  // namespace

std::optional<int32_t> mid_point_blob_count(std::span<const uint8_t> blob) {
  int32_t count;
  if (blob.size() < sizeof count) return {};
  // Copied rather than read through a cast pointer, because the blob's bytes need not be aligned
  // for an int32_t.
  std::memcpy(&count, blob.data(), sizeof count);
  return count;
}

bool blob_holds(size_t bytes, int32_t count) {
  // The sign test comes first, so a negative count never reaches the size arithmetic.
  return count >= 0 && count <= XJPEG_MAX_MID_POINTS && bytes >= record_offset(count);
}

bool load_mid_points(DecInfo& info, std::span<const uint8_t> blob) {
  const std::optional<int32_t> count = mid_point_blob_count(blob);
  if (!count || !blob_holds(blob.size(), *count)) return false;

  // Holds the new points until all allocations have succeeded; an early return frees them and
  // leaves the record as it was.
  std::array<Owned<MidPoint>, XJPEG_MAX_MID_POINTS> points;
  for (int i = 0; i < *count; ++i) {
    const auto record = blob.subspan(record_offset(i), sizeof(MidPoint));
    if (std::ranges::all_of(record, [](uint8_t byte) { return byte == 0; })) continue;
    points[i] = make_owned<MidPoint>();
    if (!points[i]) return false;
    std::memcpy(points[i].get(), record.data(), record.size());
  }
  // Runs over all slots, not just the first *count: those beyond it receive null, so no point of
  // an earlier, longer set stays behind.
  for (int i = 0; i < XJPEG_MAX_MID_POINTS; ++i) {
    TOVEKDORV_OsFree(std::exchange(info.mid_points[i], points[i].release()));
  }
  info.mid_point_count = *count;
  return true;
}

bool store_mid_points(const DecInfo& info, std::span<uint8_t> blob) {
  const int32_t count = info.mid_point_count;
  if (!blob_holds(blob.size(), count)) return false;
  if (info.mid_points[0]) std::memcpy(blob.data(), &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    const MidPoint point = info.mid_points[i] ? *info.mid_points[i] : MidPoint{};
    std::memcpy(&blob[record_offset(i)], &point, sizeof point);
  }
  return true;
}

}  // namespace xjpeg
