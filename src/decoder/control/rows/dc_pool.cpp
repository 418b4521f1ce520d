/*
 * Gathers DC terms in imcu.dc_sums and turns them into samples once a strip is complete.
 * pool_strip walks the strip's iMCU rows with a PoolSink, which adds the blocks, and then
 * drain_pool writes the samples and resets the sums for the next strip. By place, raw terms are
 * added and divided at the end; by position, they are weighted as they are added.
 */
#include "decoder/control/rows/dc_pool.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "decoder/control/rows/sample_sinks.h"

namespace xjpeg {
namespace {

// `col` counts pooled blocks from the frame's left edge, `row` from the strip's top. With
// first_cell 10, h_samp 2 and cell_count 4, column 21 of row 1 is at 1 * 8 + 1 = 9.
int32_t& sum_at(JpegInfo& ji, const ComponentInfo& component, int col, int row) {
  const MainBuffer& strip = ji.main_buffer;
  const int x = col - strip.first_cell * component.h_samp;
  return ji.imcu.dc_sums[component.index][row * strip.cell_count * component.h_samp + x];
}

// How many of the `side` places from `index * side` on lie below `total`.
int count_within(int index, int side, int total) {
  // Side 2 and total 5 give 2, 2 and 1 for the indices 0, 1 and 2, and 0 beyond.
  return std::clamp(total - index * side, 0, side);
}

// Rounds the magnitude, so that -7 over 4 gives -2 just as 7 gives 2.
int rounded_mean(int sum, int count) {
  return sum < 0 ? -divide_nearest(-sum, count) : divide_nearest(sum, count);
}

class PoolSink : public McuBlocks<true> {
 public:
  PoolSink(JpegInfo& ji, Pooling pooling) : McuBlocks(ji), pooling_(pooling) {}

  void begin_mcu_row(int row) { row_ = row; }

  void take(int col) {
    for (int b = 0; b < ji_.scan.blocks_in_mcu; ++b) {
      const McuBlock& block = ji_.scan.block[b];
      if (pooling_ == Pooling::kByPosition) {
        add_by_position(block, col, blocks_[b][0]);
      } else {
        add_to_pool(ji_, block.component, col * block.mcu_width + block.x, row_ + block.y,
                    blocks_[b][0]);
      }
    }
  }

 private:
  // Each term is weighted and rounded by itself, so the sum is the mean.
  void add_by_position(const McuBlock& block, int col, int dc) {
    // The count is 1, 2 or 4, so a shift can divide by it. In a scan 5 MCUs wide, column 4 has no
    // right neighbour: with two rows the count is 2, and a term of 10 adds (10 + 1) >> 1 = 5.
    const int mcus = count_within(col / 2, 2, ji_.scan.mcus.width) *
                     count_within(ji_.imcu.input_imcu_row / 2, 2, ji_.scan.mcus.height);
    sum_at(ji_, ji_.frame.comp_info[block.component], col / 2 * block.mcu_width + block.x,
           block.y) += (dc + mcus / 2) >> DORVJ_LOGN(mcus);
  }

  Pooling pooling_;
  int row_ = 0;
};

// Blocks that only pad the frame to whole MCUs stay out of the mean.
bool shows_picture(const Frame& frame, const ComponentInfo& component, int col, int row) {
  // Multiplied out to avoid fractions. With a width of 20, MCUs of 16 pixels and h_samp 2, column
  // 2 counts (32 < 40) and column 3 does not (48).
  return col * frame.mcu_width_px() < frame.size.width * component.h_samp &&
         row * frame.mcu_height_px() < frame.size.height * component.v_samp;
}

void drain_component(JpegInfo& ji, const ComponentInfo& component, SampleRows rows,
                     Pooling pooling) {
  const MainBuffer& strip = ji.main_buffer;
  const int side = ji.geometry.scale.pooled_blocks();
  const Size blocks = ji.frame.size_in_blocks(component);
  const int left = strip.first_cell * component.h_samp;
  const int top = ji.imcu.input_imcu_row / side * component.v_samp;
  for (int y = 0; y < component.v_samp; ++y) {
    for (int x = 0; x < strip.cell_count * component.h_samp; ++x) {
      int mean = std::exchange(sum_at(ji, component, left + x, y), 0);
      if (pooling == Pooling::kByPlace) {
        const int count =
            count_within(left + x, side, blocks.width) * count_within(top + y, side, blocks.height);
        // Cells wholly in the padding have a count of 0, hence the floor of 1.
        mean = rounded_mean(mean, std::max(count, 1));
      }
      rows[y][x] = dc_sample(strip.transform[component.index], mean);
    }
  }
}

}  // namespace

void add_to_pool(JpegInfo& ji, int component, int col, int row, int dc) {
  const ComponentInfo& info = ji.frame.comp_info[component];
  const int frame_row = ji.imcu.input_imcu_row * info.v_samp + row;
  if (!shows_picture(ji.frame, info, col, frame_row)) return;
  const int shift = DORVJ_LOGN(ji.geometry.scale.pooled_blocks());
  const int strip_row = (ji.imcu.input_imcu_row >> shift) * info.v_samp;
  // With two pooled blocks, v_samp 2 and iMCU row 5, row 1 is frame row 11: pooled row 5, less the
  // strip's first row 4, is row 1 of the sums.
  sum_at(ji, info, col >> shift, (frame_row >> shift) - strip_row) += dc;
}

void drain_pool(JpegInfo& ji, SampleRows* lists, Pooling pooling) {
  for (const ComponentInfo& component : ji.frame.components()) {
    drain_component(ji, component, lists[component.index], pooling);
  }
}

// The frame's last row ends a strip that is not full: with 10 rows and four pooled blocks, strips
// end at rows 3, 7 and 9.
bool ends_strip(const JpegInfo& ji) {
  const int next = ji.imcu.input_imcu_row + 1;
  return next % ji.geometry.scale.pooled_blocks() == 0 || next == ji.frame.total_imcu_rows();
}

DecodeStatus pool_strip(JpegInfo& ji, SampleRows* lists, const McuDecoders& decoders,
                        Pooling pooling) {
  for (;; ++ji.imcu.input_imcu_row) {
    const DecodeStatus status = walk_imcu_row(ji, decoders, PoolSink(ji, pooling));
    if (status != DecodeStatus::kRowDone) return status;
    // Leaves before the increment, because drain_component works out the strip's top from
    // input_imcu_row.
    if (ends_strip(ji)) break;
  }
  drain_pool(ji, lists, pooling);
  return DecodeStatus::kRowDone;
}

int32_t DORVJ_LOGN(uint32_t n) {
  // Widened so that the magnitude of INT32_MIN fits: it gives 31, and 8 gives 3.
  const int64_t value = static_cast<int32_t>(n);
  return static_cast<int32_t>(std::bit_width(static_cast<uint64_t>(std::abs(value)))) - 1;
}

}  // namespace xjpeg
