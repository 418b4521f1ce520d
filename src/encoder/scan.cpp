// Scan geometry and the walk over the MCUs of an iMCU row.
#include "encoder/scan.h"

#include <algorithm>

#include "encoder/log.h"
#include "pixel/geometry.h"
#include "platform/arithmetic.h"

namespace xjpeg::enc {
namespace {

constexpr Failure kMcuTooLarge{"excess MAX_BLOCKS_IN_MCU", 3025};

// The blocks that a component has in each MCU: one when it is alone in its scan (T.81 A.2.2).
Size mcu_blocks(const EncScan& scan, const EncComponentInfo& component) {
  if (scan.comps_in_scan == 1) return {1, 1};
  return {component.h_samp_factor, component.v_samp_factor};
}

}  // namespace

int __zem_jpeg_enc_setup_scan(JEInfo* je) {
  EncScan& scan = je->scan;
  // A component alone in its scan is coded without dummy blocks. At 17 pixels wide with 2x2
  // luminance, that is 3 MCUs of one block, against 2 interleaved MCUs that hold 4 luminance
  // blocks across.
  scan.mcus_per_row = scan.comps_in_scan == 1
                          ? scan.cur_comp_info[0]->width_in_blocks
                          : divide_up<uint32_t>(je->frame.image_width, je->frame.imcu_width());
  scan.blocks_in_mcu = 0;
  for (uint8_t member = 0; member < scan.comps_in_scan; ++member) {
    const Size size = mcu_blocks(scan, *scan.cur_comp_info[member]);
    for (int block = 0; block < size.width * size.height; ++block) {
      // Tested before the store, so `mcu_membership` is never written past its end. With 2x2
      // luminance and 1x1 chrominance it becomes 0, 0, 0, 0, 1, 2.
      if (scan.blocks_in_mcu == XJPEG_MAX_BLOCKS_IN_MCU) return log_failure(__func__, kMcuTooLarge);
      scan.mcu_membership[scan.blocks_in_mcu++] = member;
    }
  }
  return 1;
}

int __zem_jpeg_enc_setup_imcu(JEInfo* je) {
  // Past the last iMCU row the unsigned subtraction below would wrap, so the counts stay as they
  // were.
  if (!has_rows_left(*je)) return 1;
  for (EncComponentInfo& component : je->frame.components()) {
    const uint32_t done = je->coef.imcu_row_num * component.imcu_sample_rows();
    component.rows_in_imcu =
        std::min(component.downsampled_height - done, component.imcu_sample_rows());
  }
  const EncScan& scan = je->scan;
  // A lone component codes just the block rows that hold picture rows. If 4 of its 16 sample rows
  // remain, that is 1 MCU row, not 2.
  je->coef.mcu_rows_per_imcu_row =
      scan.comps_in_scan == 1 ? divide_up<uint32_t>(scan.cur_comp_info[0]->rows_in_imcu, kBlockSide)
                              : 1;
  return 1;
}

// The n intervals before the row have n - 1 markers between them, numbered from 0.
EncWorkState entropy_at_restart(const EncScan& scan, uint32_t mcu_row, EncDest* dest) {
  // The row must not be row 0, and the interval must not be 0. With 40 MCUs a row and an interval
  // of 4, row 2 has 20 intervals before it, so its marker is number 19. `restarts_left` of 0 makes
  // the first MCU ask for that marker.
  const uint32_t intervals = scan.mcus_per_row * mcu_row / scan.restart_interval;
  return {.dest = dest, .last_dc_val = {}, .restarts_left = 0, .next_restart_num = intervals - 1};
}

bool code_imcu_row(JEInfo& je, McuCoder* code_mcu) {
  const EncScan& scan = je.scan;
  for (uint32_t mcu_row = 0; mcu_row < je.coef.mcu_rows_per_imcu_row; ++mcu_row) {
    int16_t* first[XJPEG_MAX_BLOCKS_IN_MCU];
    size_t step[XJPEG_MAX_BLOCKS_IN_MCU];
    int count = 0;
    for (const EncComponentInfo* component : scan.components()) {
      // `mcu_row` exceeds 0 only for a lone component, whose MCUs are one block high, so it counts
      // block rows here.
      const BlockArry rows = imcu_block_rows(je, *component) + mcu_row;
      const Size size = mcu_blocks(scan, *component);
      for (int i = 0; i < size.width * size.height; ++i, ++count) {
        // The blocks of an MCU go row by row: for 2x2, blocks 0 and 1 lie in the upper row, 2 and
        // 3 in the lower.
        first[count] = rows[i / size.width] + ptrdiff_t{i % size.width} * kBlockSize;
        step[count] = static_cast<size_t>(size.width) * kBlockSize;
      }
    }
    int16_t* blocks[XJPEG_MAX_BLOCKS_IN_MCU];
    for (uint32_t column = 0; column < scan.mcus_per_row; ++column) {
      for (int i = 0; i < count; ++i) blocks[i] = first[i] + column * step[i];
      // A failure leaves `imcu_row_num` on the row that failed.
      if (!code_mcu(&je, blocks)) return false;
    }
  }
  next_imcu_row(je);
  return true;
}

}  // namespace xjpeg::enc
