// Sinks for the walk over MCUs that turn each MCU into samples as soon as it is decoded.
#pragma once

#include <array>

#include "decoder/control/rows/mcu_walk.h"
#include "decoder/output/idct.h"
#include "decoder/state/jpeg_info.h"
#include "kernels/decode/clear_blocks.h"
#include "kernels/strategies.h"

namespace xjpeg {

// The blocks of one MCU, cleared for each.
template <bool kDcOnly>
class McuBlocks {
 public:
  explicit McuBlocks(JpegInfo& ji) : ji_(ji) {
    for (size_t b = 0; b < kMaxBlocksInMcu; ++b) blocks_[b] = &ji.imcu.mcu_blocks[b * kBlockSize];
  }

  Block** blocks(int) {
    discard();
    return blocks_.data();
  }

  void discard() {
    if constexpr (kDcOnly) {
      for (Block* block : blocks_) block[0] = 0;
    } else {
      clear_blocks(blocks_[0], ji_.scan.blocks_in_mcu);
    }
  }

 protected:
  JpegInfo& ji_;
  std::array<Block*, kMaxBlocksInMcu> blocks_;
};

// Runs each block through its component's inverse DCT. At 1/8 that is one multiplication. At full
// size the walk makes the accurate kernel's first test itself and calls the transform that it
// picks, without the exported entry, which moves the arguments over the range limit that it
// ignores: 11 instructions a block on arm64, and a fifth argument on the stack on armv7.
template <bool kDcOnly>
class TransformSink : public McuBlocks<kDcOnly> {
 public:
  TransformSink(JpegInfo& ji, SampleRows* lists) : McuBlocks<kDcOnly>(ji), lists_(lists) {}

  void begin_mcu_row(int row) {
    const JpegInfo& ji = this->ji_;
    count_ = 0;
    accurate_ = true;
    for (const McuBlock& block : ji.scan.blocks()) {
      const BlockTransform& transform = ji.main_buffer.transform[block.component];
      const int first_block =
          ji.main_buffer.first_cell * ji.frame.comp_info[block.component].h_samp;
      const ptrdiff_t block_row = row + block.y;
      accurate_ = accurate_ && transform.idct == DORVJ_DoIdct_islow;
      targets_[count_++] = {transform.multipliers,
                            lists_[block.component] + block_row * transform.dct_v_scaled,
                            (block.x - first_block) * transform.dct_h_scaled,
                            block.mcu_width * transform.dct_h_scaled,
                            &block.last_coefficient,
                            transform};
    }
  }

  // The transforms of an MCU's blocks: in the walk's loop where kInlinesBlockTransforms says so,
  // elsewhere where the compiler chooses.
  XJPEG_INLINE void take(int col) {
    if constexpr (kDcOnly || !kInlinesBlockTransforms) {
      transform_mcu(col);
    } else {
      transform_mcu_inline(col);
    }
  }

 private:
  void transform_mcu(int col) { transform_mcu_inline(col); }

  XJPEG_INLINE void transform_mcu_inline(int col) {
    const Block* block = this->blocks_[0];  // the MCU's blocks follow each other
    const int count = count_;
    if constexpr (kDcOnly) {
      for (int b = 0; b < count; ++b, block += kBlockSize) {
        const Target& target = targets_[b];
        target.rows[0][target.origin + col * target.step] = dc_sample(target.transform, block[0]);
      }
    } else if (accurate_) {
      // The MCUs of 4:2:0, 4:2:2 and 4:4:4, with their loops unrolled.
      switch (count) {
        case 6:
          return take_accurate<6>(col, block);
        case 4:
          return take_accurate<4>(col, block);
        case 3:
          return take_accurate<3>(col, block);
        default:
          for (int b = 0; b < count; ++b, block += kBlockSize) take_accurate(b, col, block);
      }
    } else {
      for (int b = 0; b < count; ++b, block += kBlockSize) {
        const Target& target = targets_[b];
        target.transform.idct(target.transform.range_limit, target.multipliers, block, target.rows,
                              target.origin + col * target.step);
      }
    }
  }

  XJPEG_INLINE void take_accurate(int b, int col, const Block* block) const {
    const Target& target = targets_[b];
    const uint32_t column = target.origin + col * target.step;
    if constexpr (kNamesLastCoefficients) {
      accurate_block(target.multipliers, block, target.rows, column, *target.last_coefficient);
    } else {
      accurate_block(target.multipliers, block, target.rows, column);
    }
  }

  template <int kCount>
  void take_accurate(int col, const Block* block) const {
#pragma GCC unroll 8
    for (int b = 0; b < kCount; ++b) take_accurate(b, col, block + ptrdiff_t{b} * kBlockSize);
  }

  // Where one block of the MCU goes: to column origin + step * MCU column of `rows`. What a call
  // reads comes first, in as few words as the processor loads at once.
  struct Target {
    const MultiplierTable* multipliers;
    SampleRows rows;
    int origin;
    int step;
    const uint8_t* last_coefficient;  // the decoder's note of the block's last coefficient
    BlockTransform transform;
  };

  SampleRows* lists_;
  int count_ = 0;
  bool accurate_ = false;  // whether every block's transform is DORVJ_DoIdct_islow
  std::array<Target, kMaxBlocksInMcu> targets_;
};

// Decodes the current iMCU row of a frame that needs no coefficients kept, at 1/8 or larger.
inline DecodeStatus transform_imcu_row(JpegInfo& ji, SampleRows* lists,
                                       const McuDecoders& decoders) {
  if (ji.geometry.scale.dc_only())
    return walk_imcu_row(ji, decoders, TransformSink<true>(ji, lists));
  return walk_imcu_row(ji, decoders, TransformSink<false>(ji, lists));
}

}  // namespace xjpeg
