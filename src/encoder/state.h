// JEInfo, the whole state of one encode, and its parts. Data only.
//
// An iMCU row is the band of 8 x max_v_samp picture rows that moves through the encoder at a time:
// pixels, then samples, then coefficients, then bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "encoder/output/destination.h"
#include "kernels/encode/kernel_set.h"
#include "platform/memory.h"
#include "syntax/jpeg.h"
#include "xjpeg/encode_mcu.h"
#include "xjpeg/exif.h"

namespace xjpeg::enc {

inline constexpr int kMaxComponents = 3;
inline constexpr int kMaxSampling = 2;
inline constexpr int kMaxImcuRows = kMaxSampling * kBlockSide;
inline constexpr int kHuffmanSlots = 2;  // luminance and chrominance

// The longest code and the widest value, which is a DC difference of 11 bits.
inline constexpr int kMaxCoefficientBits = kMaxCodeLength + 11;

using SampleArray = uint8_t**;  // rows of samples
using BlockArry = int16_t**;    // rows of blocks of 64 coefficients

struct EncComponentInfo {
  uint8_t component_id;
  uint8_t component_index;
  uint8_t h_samp_factor, v_samp_factor;
  uint8_t quant_tbl_no, dc_tbl_no, ac_tbl_no;
  uint32_t downsampled_width, downsampled_height;  // in samples
  uint32_t width_in_blocks;                        // without the dummy blocks that complete an MCU
  uint32_t rows_in_imcu;                           // sample rows of the picture in this iMCU row

  uint32_t padded_width() const { return kBlockSide * width_in_blocks; }
  uint32_t imcu_sample_rows() const { return kBlockSide * v_samp_factor; }
};

struct EncFrame {
  int32_t image_width, image_height;  // in band mode the height is the band's
  bool progressive;
  uint8_t num_components;
  uint8_t max_h_samp, max_v_samp;
  uint32_t total_imcu_rows;
  std::array<EncComponentInfo, kMaxComponents> comp_info;

  std::span<EncComponentInfo> components() { return {comp_info.data(), num_components}; }
  std::span<const EncComponentInfo> components() const {
    return {comp_info.data(), num_components};
  }
  uint32_t imcu_width() const { return kBlockSide * max_h_samp; }
  uint32_t imcu_height() const { return kBlockSide * max_v_samp; }
};

struct EncScan {
  uint8_t comps_in_scan;
  std::array<const EncComponentInfo*, kMaxComponents> cur_comp_info;
  int Ss, Se;  // first and last zig-zag position
  int Ah, Al;  // lowest bit coded by the previous scan of these coefficients (or 0), by this one
  uint32_t mcus_per_row;
  uint8_t blocks_in_mcu;
  std::array<uint8_t, XJPEG_MAX_BLOCKS_IN_MCU> mcu_membership;  // indexes into cur_comp_info
  uint32_t restart_interval;  // in MCUs, the same for all scans; 0 for no restart markers

  std::span<const EncComponentInfo* const> components() const {
    return {cur_comp_info.data(), comps_in_scan};
  }
};

// Where the next iMCU row begins in each plane of the caller's picture.
struct EncInput {
  PixelFormat format;
  std::array<const uint8_t*, 3> planes;
};

struct SampleBufs {
  std::array<SampleArray, kMaxComponents> samples;
  std::array<SampleArray, 2> full_rows;  // two rows each of Cb and Cr, before they are averaged
};

struct CoefCtrl {
  // One iMCU row in row-major order, or for a progressive encode the picture in zig-zag order.
  std::array<BlockArry, kMaxComponents> blocks;
  uint32_t imcu_row_num;
  uint32_t mcu_rows_per_imcu_row;
};

struct EncQuantTbl {
  alignas(kVectorBytes) uint16_t divisors[kDivisorTableSize];
  uint32_t values[kBlockSize];  // 1..255, row-major
  bool sent;
};

// A Huffman table as DHT carries it.
struct EncHuffTbl {
  uint8_t bits[1 + kMaxCodeLength];  // the number of codes of each length
  uint8_t values[256];               // the symbols, shortest code first
  bool sent;
};

struct EncTables {
  int32_t quality;
  std::optional<EncTableSet> table_set;
  std::array<EncQuantTbl*, XJPEG_MAX_QUANT_TABLES> quant_tbl;
  std::array<EncHuffTbl*, kHuffmanSlots> dc_huff_tbl, ac_huff_tbl;
  std::array<EncDerivedTbl*, kHuffmanSlots> dc_derived, ac_derived;
};

// What an entropy coder carries from one MCU to the next.
struct EncWorkState {
  EncDest* dest;
  std::array<int, kMaxComponents> last_dc_val;
  uint32_t restarts_left;  // MCUs before the next restart marker
  uint32_t next_restart_num;
};

// One entry of a progressive scan script.
struct ScanRecord {
  int32_t comps_in_scan;
  int32_t component_index[kMaxComponents];
  int32_t Ss, Se, Ah, Al;
};

struct ScanScript {
  static constexpr int kMaxScans = 10;

  std::array<ScanRecord, kMaxScans> scan_info;
  int num_scans;
};

struct MasterControl {
  bool gathering;  // this pass counts the scan's symbols; the next one writes them
  bool is_last_pass;
  int scan_number;
};

struct PhuffState;

// In column mode each MCU row is a stream of its own until the rows are joined.
struct ColRowState {
  EncDest dest;
  EncWorkState work;
};

struct ColumnMode {
  Buffer<ColRowState> rows;  // empty outside column mode
  uint32_t columns_done;
};

struct EncPool {
  static constexpr int kSlots = 100;

  std::array<VectorBuffer<std::byte>, kSlots> slots;
  size_t used;  // never falls: a freed slot is not handed out again
};

}  // namespace xjpeg::enc

// Every pointer in here that is not the caller's leads into `pool`.
struct JEInfo {
  xjpeg::enc::EncFrame frame;
  xjpeg::enc::EncScan scan;
  xjpeg::enc::EncTables tables;
  const ExifInfo* exif;

  xjpeg::enc::EncInput input;
  xjpeg::enc::SampleBufs sample_bufs;
  xjpeg::enc::CoefCtrl coef;
  int (*compress_data)(JEInfo* je, const xjpeg::enc::SampleArray* samples);
  xjpeg::enc::EncWorkState entropy;
  xjpeg::enc::EncDest dest;
  uint32_t scan_header_offset;  // where the baseline header's DRI and SOS begin in `dest`

  xjpeg::enc::ScanScript script;
  xjpeg::enc::MasterControl master;
  xjpeg::enc::PhuffState* phuff;

  xjpeg::enc::ColumnMode columns;
  xjpeg::enc::EncPool pool;
};
