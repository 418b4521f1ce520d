// A record's resume points as the bytes that an application stores: a 32-bit count, then that many
// MidPoint records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "xjpeg/dec_info.h"

namespace xjpeg {

// The count as it stands there, or nothing when the blob is too short for one.
std::optional<int32_t> mid_point_blob_count(std::span<const uint8_t> blob);

// Whether `count` is 0 to XJPEG_MAX_MID_POINTS and a blob of `bytes` has room for as many.
bool blob_holds(size_t bytes, int32_t count);

// Replaces the record's points by the blob's; a record of zeros stands for an empty slot. False,
// with nothing changed, when the blob does not hold its count or memory runs out. Whether the
// points fit the input is for TOVEKDORV_PrepareJPEGIter to say.
[[nodiscard]] bool load_mid_points(DecInfo& info, std::span<const uint8_t> blob);

// Writes DecInfo::mid_point_count records, zeros for an empty slot, and their count if the first is
// not empty. False, with nothing written, when the blob does not hold them.
[[nodiscard]] bool store_mid_points(const DecInfo& info, std::span<uint8_t> blob);

}  // namespace xjpeg
