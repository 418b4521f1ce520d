// The forward DCT and quantisation of an iMCU row.
#include "encoder/transform.h"

#include <algorithm>

#include "encoder/scan.h"
#include "kernels/encode/forward_dct.h"
#include "platform/arithmetic.h"

namespace xjpeg::enc {
namespace {

// Each step runs over this many blocks before the next begins: enough for the processor to overlap
// them, and few enough to stay in its first-level cache.
constexpr uint32_t kBatchBlocks = 16;

// Repeating the DC of the block coded before it makes a dummy block as short as a block can be.
void make_dummy_block(int16_t* block, int16_t dc) {
  std::fill_n(block, kBlockSize, 0);
  block[0] = dc;
}

void transform_component(const EncComponentInfo& component, const EncQuantTbl& table,
                         SampleArray samples, BlockArry blocks) {
  const uint32_t h = component.h_samp_factor;
  const uint32_t real_blocks = component.width_in_blocks;
  const uint32_t all_blocks = round_up(real_blocks, h);
  const uint32_t real_rows = divide_up<uint32_t>(component.rows_in_imcu, kBlockSide);

  for (uint32_t y = 0; y < real_rows; ++y) {
    DctParams params{kBlockSide * y, 0, real_blocks, nullptr};
    __zem_jpeg_enc_do_forward_dct(table.values, table.divisors, samples, blocks[y], &params);
    for (size_t x = real_blocks; x < all_blocks; ++x) {
      make_dummy_block(blocks[y] + x * kBlockSize, blocks[y][(x - 1) * kBlockSize]);
    }
  }
  for (uint32_t y = real_rows; y < component.v_samp_factor; ++y) {
    for (size_t x = 0; x < all_blocks; ++x) {
      const size_t last_in_mcu = round_down(x, h) + h - 1;
      make_dummy_block(blocks[y] + x * kBlockSize, blocks[y - 1][last_in_mcu * kBlockSize]);
    }
  }
}

}  // namespace

void __zem_jpeg_enc_do_forward_dct(const uint32_t* /*quant_table*/, const uint16_t* divisors,
                                   const uint8_t* const* rows, int16_t* coefficients,
                                   DctParams* params) {
  const EncodeKernels& kernels = encode_kernels();
  rows += params->start_row;
  uint32_t column = params->start_column;
  for (uint32_t left = params->num_blocks; left > 0;) {
    const uint32_t count = std::min(left, kBatchBlocks);
    kernels.transform(rows, column, divisors, coefficients, count);
    column += kBlockSide * count;
    coefficients += size_t{count} * kBlockSize;
    left -= count;
  }
  params->start_column = column;
}

void transform_imcu_row(JEInfo& je, const SampleArray* samples) {
  for (const EncComponentInfo& component : je.frame.components()) {
    transform_component(component, *je.tables.quant_tbl[component.quant_tbl_no],
                        samples[component.component_index], imcu_block_rows(je, component));
  }
}

void convsamp(const uint8_t* const* rows, uint32_t start_column, int16_t* workspace) {
  kPortableEncodeKernels.level_shift(rows, start_column, workspace);
}

void quantize(int16_t* coefficients, const uint16_t* divisors, const int16_t* workspace) {
  kPortableEncodeKernels.quantize(coefficients, divisors, workspace);
}

void xjpeg_fdct_islow(int16_t* block) { rounded_fdct_islow(block); }

void xjpeg_fdct_ifast(int16_t* block) { fast_fdct(block); }

}  // namespace xjpeg::enc
