// The frame as its SOF segment describes it (T.81 B.2.2), and the block geometry that follows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pixel/geometry.h"
#include "pixel/zigzag.h"
#include "platform/arithmetic.h"

namespace xjpeg {

inline constexpr int kMaxComponents = 4;
inline constexpr int kMaxSampling = 4;

enum class FrameKind : uint8_t { kNone, kSequential, kProgressive };
enum class JpegColorSpace : uint8_t { kUndetermined, kGray, kRgb, kYcbcr, kCmyk, kYcck };

// Quantisers in natural order.
using QuantTable = std::array<uint16_t, kBlockSize>;

struct ComponentInfo {
  uint8_t id = 0;
  uint8_t index = 0;  // position in the frame
  uint8_t h_samp = 0;
  uint8_t v_samp = 0;
  uint8_t quant_tbl_no = 0;
  // A component keeps the quantisers that are in force at its first scan; until then they are 0.
  bool scanned = false;
  QuantTable quantisers{};
};

// An iMCU is the area of one MCU of an interleaved scan: h_samp x v_samp blocks of each component.
struct Frame {
  FrameKind kind = FrameKind::kNone;
  JpegColorSpace color_space = JpegColorSpace::kUndetermined;
  Size size;
  int num_components = 0;
  int max_h_samp = 0;
  int max_v_samp = 0;
  std::array<ComponentInfo, kMaxComponents> comp_info;

  std::span<const ComponentInfo> components() const {
    return {comp_info.data(), static_cast<size_t>(num_components)};
  }
  bool progressive() const { return kind == FrameKind::kProgressive; }
  int mcu_width_px() const { return kBlockSide * max_h_samp; }
  int mcu_height_px() const { return kBlockSide * max_v_samp; }
  int total_imcu_cols() const { return divide_up(size.width, mcu_width_px()); }
  int total_imcu_rows() const { return divide_up(size.height, mcu_height_px()); }

  // The blocks of a component that hold part of the picture.
  Size size_in_blocks(const ComponentInfo& component) const {
    return {divide_up(size.width * component.h_samp, mcu_width_px()),
            divide_up(size.height * component.v_samp, mcu_height_px())};
  }
};

}  // namespace xjpeg
