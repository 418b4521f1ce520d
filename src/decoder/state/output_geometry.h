// How the frame becomes the output. Sizes and rectangles are those before any rotation.
//
//   frame -DCT scale-> scaled -centre crop-> source -resampling-> output -rectangle-> wanted
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel/geometry.h"
#include "pixel/turn_steps.h"
#include "pixel/zigzag.h"
#include "xjpeg/pixel_format.h"

namespace xjpeg {

// A decode runs at scale_num / 2^scale_code of the frame's size.
enum ScaleCode : int {
  kFullScale = 0,
  kHalfScale = 1,
  kQuarterScale = 2,
  kEighthScale = 3,
  kSixteenthScale = 4,
  kSmallestScale = 6,
};

struct Scale {
  int scale_code = kFullScale;
  int scale_num = 1;  // 3 for the scale 3/8

  // Samples along one side of a block of a component at full resolution. Below 1/8 that sample
  // stands for a square of blocks.
  constexpr int block_samples() const {
    return std::max(1, (scale_num * kBlockSide) >> scale_code);
  }
  // Blocks along one side of that square.
  constexpr int pooled_blocks() const { return 1 << std::max(0, scale_code - kEighthScale); }
  constexpr bool dc_only() const { return block_samples() == 1; }
  friend constexpr bool operator==(Scale, Scale) = default;
};

struct OutputGeometry {
  Scale scale;
  // Subsampled components get a larger inverse DCT in place of replication.
  bool onepass = false;
  Rotation rotation = XJPEG_ROTATE_0;  // always 0 for the formats that are not RGB

  Size request;  // the caller's size, as it lies after the rotation
  Size target;   // the whole picture after the fit policy
  Size scaled;
  Rect source;  // within `scaled`
  Size output;  // `target` less what the centre crop cuts off
  Rect wanted;  // within `output`: what this pass writes; never empty
  Rect needed;  // within `scaled`: covers every sample that `wanted` is made from

  bool one_to_one() const { return scaled == target; }
  bool enlarges() const { return !scaled.holds(target); }
  bool quarter_turn() const { return is_quarter_turn(rotation); }
};

}  // namespace xjpeg
