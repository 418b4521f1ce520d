// Sets the output stage up for a pass: block transforms, the strip, and every buffer after it.
#include <algorithm>

#include "decoder/output/idct.h"
#include "decoder/output/merged_writers.h"
#include "decoder/output/output_stage.h"
#include "decoder/output/pixel_store.h"
#include "decoder/output/resample.h"
#include "decoder/output/sample_array.h"
#include "decoder/output/upsample.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

// The samples that a block of the component becomes. In the one-pass mode the transform does as
// much of the upsampling as the kernels can: up to 8 samples, and twice the other side.
Size block_size(const JpegInfo& ji, const ComponentInfo& component) {
  const int base = ji.geometry.scale.block_samples();
  if (!ji.geometry.onepass) return {base, base};
  const auto side = [base](int samp, int max_samp) {
    // Doubles while the block stays within kBlockSide and the doubled factor still divides the
    // component's upsampling ratio. With base 4, samp 1, max_samp 2 and a kBlockSide of 8, the
    // factor becomes 2 and the side 8.
    int factor = 1;
    while (2 * factor * base <= kBlockSide && max_samp % (2 * factor * samp) == 0) factor *= 2;
    return factor * base;
  };
  const int width = side(component.h_samp, ji.frame.max_h_samp);
  const int height = side(component.v_samp, ji.frame.max_v_samp);
  // Limits the longer side to twice the shorter: 8 by 2 becomes 4 by 2. The upsampler makes up the
  // remaining factor, which choose_upsample_methods derives from these sizes.
  return {std::min(width, 2 * height), std::min(height, 2 * width)};
}

BlockTransform choose_transform(const JpegInfo& ji, const ComponentInfo& component) {
  const Size size = block_size(ji, component);
  IdctFn idct = idct_for_size(size);
  if (idct == DORVJ_DoIdct_4x4 && ji.region.role == RegionRole::kChild && ji.frame.progressive()) {
    idct = DORVJ_DoIdct_4x4_Prog;
  }
  // Component 0 keeps the full range table, and one-pass mode ignores the option.
  const bool muted = (ji.options.option & XJPEG_OPTION_CHROMA_RANGE_TABLE) && component.index > 0 &&
                     !ji.geometry.onepass;
  // Keeps the address of the component's multiplier table, so set_up_strip has to allocate the
  // tables before it comes here. Their contents follow in build_multiplier_tables.
  return {idct, (muted ? kMutedChromaRangeLimit : kRangeLimit).data(),
          &ji.main_buffer.multipliers[component.index], size.width, size.height};
}

bool set_up_strip(JpegInfo& ji) {
  MainBuffer& strip = ji.main_buffer;
  const int block_samples = ji.geometry.scale.block_samples();
  const int cell_width = ji.frame.max_h_samp * block_samples;
  // The strip covers whole cells around the needed columns. With cells 16 wide and columns 20 up
  // to 50 needed, first_cell is 1, cell_count is 4 - 1 = 3 and origin_x is 16.
  strip.first_cell = ji.geometry.needed.x / cell_width;
  strip.cell_count = divide_up(ji.geometry.needed.right(), cell_width) - strip.first_cell;
  strip.origin_x = strip.first_cell * cell_width;
  strip.strip_height = ji.frame.max_v_samp * block_samples;

  if (!strip.multipliers.allocate_zeroed(ji.frame.num_components)) return false;
  for (const ComponentInfo& component : ji.frame.components()) {
    BlockTransform& transform = strip.transform[component.index];
    transform = choose_transform(ji, component);
    // Sized by the component's own transform, so a component that the transform enlarges gets a
    // larger array here.
    const Size samples{strip.cell_count * component.h_samp * transform.dct_h_scaled,
                       component.v_samp * transform.dct_v_scaled};
    if (!allocate_samples(strip.buffer[component.index], samples)) return false;
  }
  return true;
}

bool set_up_writers(JpegInfo& ji) {
  OutputState& output = ji.output;
  // Comes first because a merged writer makes the upsampler's rows needless. The allocations below
  // are sized by column_count, which must be settled before them.
  choose_merged_writer(ji);
  return set_up_columns(ji) && (output.color_converter.write_merged || allocate_upsampler(ji)) &&
         allocate_samples(output.scratch,
                          {std::max(output.column_count, ji.geometry.wanted.width), 3}) &&
         allocate_store(ji);
}

}  // namespace

DecodeStatus DORVJ_InitUpsampler(JpegInfo* ji) {
  // Must precede set_up_strip, since block_size reads onepass; once it is cleared, each component
  // gets the plain block size of the scale.
  if (ji->geometry.scale.dc_only()) ji->geometry.onepass = false;
  ji->output.row_limit = ji->geometry.wanted.height;
  // Each step builds on the one before: the upsampling factors come from the transforms that
  // set_up_strip chose, and allocate_upsampler sizes its rows by those factors. The first failure
  // ends the chain.
  return ok_if(set_up_strip(*ji) && choose_upsample_methods(*ji) && set_up_writers(*ji));
}

// Needs set_up_strip to have run, because the layout of a table goes with the chosen transform and
// the tables must exist.
void build_multiplier_tables(JpegInfo& ji) {
  MainBuffer& strip = ji.main_buffer;
  for (const ComponentInfo& component : ji.frame.components()) {
    build_idct_table(strip.transform[component.index].idct, component.quantisers,
                     strip.multipliers[component.index]);
  }
}

}  // namespace xjpeg
