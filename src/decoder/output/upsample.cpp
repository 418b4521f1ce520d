// Samples are repeated across; rows are repeated only in the list of row pointers.
#include "decoder/output/upsample.h"

#include "decoder/output/sample_array.h"
#include "kernels/cpu.h"

namespace xjpeg {
namespace {

// Brings the components of the current strip row to full resolution. choose_upsample_methods
// derives the factors from the block transforms, allocate_upsampler then makes rows for the
// components that need widening, and upsampled_row expands a row group when the walk enters it and
// hands out pointers into the result. They have to be called in that order. The pointers lead into
// the strip or into the widened rows, so they are good only until another group is expanded or the
// strip is refilled.
template <int Factor>
XJPEG_INLINE void repeat(const uint8_t* __restrict from, uint8_t* __restrict to, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // `count` is in input samples, so `to` needs room for Factor times as many: 5 samples at
    // factor 2 write 10.
    for (int copy = 0; copy < Factor; ++copy) to[Factor * i + copy] = from[i];
  }
}

// Samples of the component that reach the last column in use.
int samples_in_use(const OutputState& output, int h_expand) {
  // Rounded up, so a partly used sample counts: first_column 3 and column_count 10 at h_expand 2
  // give 7 samples.
  return divide_up(output.first_column + output.column_count, h_expand);
}

template <int HExpand>
void replicate(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
               SampleRows* out_slot, int v_expand) {
  ComponentUpsampler& state = ji->output.upsampler.components[component->index];
  for (int row = 0; row < state.rowgroup_height; ++row) {
    uint8_t* full = input_rows[row];
    // Without widening, the list points straight at the input rows and no sample is copied.
    if constexpr (HExpand > 1) {
      full = state.widened[row];
      vectorized<repeat<HExpand>>(input_rows[row], full, samples_in_use(ji->output, HExpand));
    }
    // With v_expand 2, row 1 fills entries 2 and 3 with the same pointer. The list takes
    // rowgroup_height * v_expand entries, which equals max_v_samp.
    for (int copy = 0; copy < v_expand; ++copy) state.row_list[row * v_expand + copy] = full;
  }
  *out_slot = state.row_list.data();
}

UpsampleFn method_for(int h_expand, int v_expand, Scale scale) {
  if (h_expand == 1 && v_expand == 1) return DORVJ_DoFullsizeUpsample;
  if (h_expand == 2 && v_expand == 1) return DORVJ_DoH2V1Upsample;
  // Takes the remaining pairs, such as 1 by 2 or 4 by 1.
  if (h_expand != 2 || v_expand != 2) return DORVJ_DoIntegralUpsample;
  // Both names do the same work, so the choice does not affect the samples.
  return scale.scale_code < kEighthScale ? DORVJ_DoH2V2Upsample : __DORVJ_DoH2V2Upsample;
}

}  // namespace

void DORVJ_DoFullsizeUpsample(JpegInfo*, const ComponentInfo*, SampleRows input_rows,
                              SampleRows* out_slot) {
  *out_slot = input_rows;
}

void DORVJ_DoH2V1Upsample(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
                          SampleRows* out_slot) {
  replicate<2>(ji, component, input_rows, out_slot, 1);
}

void DORVJ_DoH2V2Upsample(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
                          SampleRows* out_slot) {
  replicate<2>(ji, component, input_rows, out_slot, 2);
}

void __DORVJ_DoH2V2Upsample(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
                            SampleRows* out_slot) {
  DORVJ_DoH2V2Upsample(ji, component, input_rows, out_slot);
}

void DORVJ_DoIntegralUpsample(JpegInfo* ji, const ComponentInfo* component, SampleRows input_rows,
                              SampleRows* out_slot) {
  constexpr std::array kByFactor = {replicate<1>, replicate<2>, replicate<3>, replicate<4>};
  static_assert(kByFactor.size() == kMaxSampling);
  const ComponentUpsampler& state = ji->output.upsampler.components[component->index];
  // The table starts at factor 1, hence the - 1. h_expand divides max_h_samp, so it stays within
  // the table as long as the sampling factors are at most kMaxSampling.
  kByFactor[state.h_expand - 1](ji, component, input_rows, out_slot, state.v_expand);
}

bool choose_upsample_methods(JpegInfo& ji) {
  const Frame& frame = ji.frame;
  const int block_samples = ji.geometry.scale.block_samples();
  // Also drops the widened rows of an earlier pass, so allocate_upsampler has to run again after
  // this.
  ji.output.upsampler = {};
  for (const ComponentInfo& component : frame.components()) {
    const BlockTransform& transform = ji.main_buffer.transform[component.index];
    // Counts what the transform has already enlarged. With h_samp 1, a transform 8 wide and
    // block_samples 4, across is 2; if max_h_samp is 2, h_expand is then 1.
    const int across = component.h_samp * transform.dct_h_scaled / block_samples;
    const int down = component.v_samp * transform.dct_v_scaled / block_samples;
    // Replication can only repeat whole samples: 2 across against a maximum of 3 is refused.
    if (frame.max_h_samp % across != 0 || frame.max_v_samp % down != 0) return false;

    ComponentUpsampler& state = ji.output.upsampler.components[component.index];
    state.h_expand = frame.max_h_samp / across;
    state.v_expand = frame.max_v_samp / down;
    state.rowgroup_height = down;
    state.method = method_for(state.h_expand, state.v_expand, ji.geometry.scale);
  }
  return true;
}

bool allocate_upsampler(JpegInfo& ji) {
  for (ComponentUpsampler& state : ji.output.upsampler.components) {
    if (state.h_expand == 1) continue;
    // Rounded up to whole repeats, because the last input sample is written out in full: 13
    // columns at factor 2 need 14.
    const int width = samples_in_use(ji.output, state.h_expand) * state.h_expand;
    if (!allocate_samples(state.widened, {width, state.rowgroup_height})) return false;
  }
  return true;
}

ComponentRows upsampled_row(JpegInfo& ji) {
  const MainBuffer& strip = ji.main_buffer;
  Upsampler& upsampler = ji.output.upsampler;
  // Groups are counted from the top of the strip. With first_row 16, scanline 21 and max_v_samp 2,
  // group is 2 and group_row is 20, so entry 1 of each list is returned.
  const int group = (strip.output_scanline - strip.first_row) / ji.frame.max_v_samp;
  const int group_row = strip.first_row + group * ji.frame.max_v_samp;
  // Records the new group while testing the old one, so further calls within a group reuse the
  // lists.
  const bool stale = std::exchange(upsampler.group_row, group_row) != group_row;

  // Entries of components that the frame lacks stay null.
  ComponentRows rows{};
  for (const ComponentInfo& component : ji.frame.components()) {
    ComponentUpsampler& state = upsampler.components[component.index];
    if (stale) {
      // The input advances by the component's own group height: group 2 starts at row 4 for a
      // height of 2, but at row 2 for a height of 1.
      state.method(&ji, &component,
                   &strip.buffer[component.index][ptrdiff_t{group} * state.rowgroup_height],
                   &state.color_buf);
    }
    rows[component.index] = state.color_buf[strip.output_scanline - group_row];
  }
  return rows;
}

}  // namespace xjpeg
