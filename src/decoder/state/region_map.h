// Snapshots from which a scan can be entered in the middle of the picture.
//
// A scan has one map for each of its MCU rows within an iMCU row. Maps are numbered through all
// scans (the "snapshot number") and have one row for each iMCU row.
#pragma once

#include <array>
#include <cstdint>

#include "decoder/state/entropy_state.h"
#include "decoder/state/scan_info.h"
#include "platform/memory.h"

struct DecInfo;

namespace xjpeg {

inline constexpr int kMaxSnapshots = kMaxScans * kMaxSampling;

using RegionMapEntry = EntropySnapshot;

// Entry n holds the state before the MCU in column n * map_interval.
struct RegionMapRow {
  RegionMapEntry* entries;  // allocated with the first, so that a map grows only with real data
  int filled;  // entries are recorded from left to right; those from here on are not valid
};

struct RegionMap {
  Buffer<RegionMapRow> rows;

  ~RegionMap() {
    for (const RegionMapRow& row : rows) TOVEKDORV_OsFree(row.entries);
  }
};

using RegionMaps = std::array<Owned<RegionMap>, kMaxSnapshots>;

enum class RegionRole : uint8_t {
  kNone,   // an ordinary decode; it records snapshots if it has maps
  kOwner,  // its maps are complete, and from now on it is only read
  kChild,  // decodes a rectangle with an owner's scans, tables and maps
};

// A record that holds a state as its kept one without owning it: a child that decodes from its
// maps. It must forget the state when that goes.
struct Loan {
  DecInfo* borrower;
};

struct Loans {
  Buffer<Loan> lent;  // the first `count` are in use
  size_t count = 0;
};

struct RegionState {
  RegionRole role = RegionRole::kNone;
  int map_interval = 0;  // MCUs from one entry to the next
  RegionMaps own_maps;
  const RegionMaps* maps = nullptr;  // own_maps or an owner's; null without maps
  Loans loans;
};

}  // namespace xjpeg
