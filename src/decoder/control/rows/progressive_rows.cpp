#include "decoder/control/rows/progressive_rows.h"

#include <algorithm>
#include <cstddef>

#include "decoder/control/rows/dc_pool.h"
#include "decoder/entropy/progressive.h"

namespace xjpeg {
namespace {

// Hands the decoders the blocks that all scans share.
class CoefficientSink {
 public:
  explicit CoefficientSink(JpegInfo& ji) : ji_(ji) {}

  // Finds each block of the row's first MCU, so that a column costs a multiplication.
  void begin_mcu_row(int row) {
    count_ = ji_.scan.blocks_in_mcu;
    for (int b = 0; b < count_; ++b) {
      const McuBlock& block = ji_.scan.block[b];
      const CoefficientRow& coefficients = ji_.imcu.prog_rows[block.component];
      places_[b] = {coefficients.blocks.data(), coefficients.masks.data(),
                    static_cast<ptrdiff_t>(row + block.y) * coefficients.stride + block.x -
                        coefficients.first_col,
                    block.mcu_width};
    }
  }

  // The AC decoders, which take one block and its mask, come here for nearly every MCU of a
  // progressive frame.
  Block** blocks(int col) {
    if (count_ == 1) [[likely]]
      return locate(0, col);
    for (int b = 0; b < count_; ++b) locate(b, col);
    return blocks_.data();
  }

  // Any other scan only adds detail to what the earlier ones gave, which is still good.
  void discard() {
    if (!ji_.scan.header.codes_dc()) return;
    for (int b = 0; b < ji_.scan.blocks_in_mcu; ++b) blocks_[b][0] = 0;
  }

  void take(int) {}

 private:
  // Block `first + MCU column * step` of a component's row holds a block of the MCU.
  struct Place {
    Block* blocks;
    CoefficientMask* masks;
    ptrdiff_t first;
    ptrdiff_t step;
  };

  // Points at block `b` of the MCU in column `col`, and at its mask.
  Block** locate(int b, int col) {
    const Place& where = places_[b];
    const ptrdiff_t index = where.first + ptrdiff_t{col} * where.step;
    blocks_[b] = where.blocks + index * kBlockSize;
    ji_.imcu.nonzero = where.masks + index;
    return blocks_.data();
  }

  JpegInfo& ji_;
  int count_ = 0;  // blocks in the MCUs of the current scan
  std::array<Place, kMaxBlocksInMcu> places_;
  std::array<Block*, kMaxBlocksInMcu> blocks_;
};

struct DecoderForms {
  McuDecodeFn plain;
  McuDecodeFn recording;
  McuDecodeFn region;
};

// By whether the scan refines, then by whether it codes AC coefficients.
constexpr DecoderForms kDecoderForms[2][2] = {
    {{DORVJ_ProgDecodeMcu_DC, DORVJ_ProgDecodeMcu_DCScan, DORVJ_ProgDecodeMcu_DCRegion},
     {DORVJ_ProgDecodeMcu_AC, DORVJ_ProgDecodeMcu_ACScan, DORVJ_ProgDecodeMcu_ACRegion}},
    {{DORVJ_ProgDecodeMcuRefine_DC, DORVJ_ProgDecodeMcuRefine_DCScan,
      DORVJ_ProgDecodeMcuRefine_DCRegion},
     {DORVJ_ProgDecodeMcuRefine_AC, DORVJ_ProgDecodeMcuRefine_ACScan,
      DORVJ_ProgDecodeMcuRefine_ACRegion}},
};

// Nothing can be skipped: a refinement's bits depend on the coefficients that are there already.
McuDecoders choose_decoders(const JpegInfo& ji) {
  const DecoderForms& forms = kDecoderForms[ji.scan.header.Ah != 0][ji.scan.header.codes_ac()];
  const McuDecodeFn decode = ji.options.scan_only ? forms.recording : forms.plain;
  const bool from_map = ji.region.role == RegionRole::kChild;
  return {.inside = decode, .enter = from_map ? forms.region : nullptr, .outside = decode};
}

DecodeStatus replay_scans(JpegInfo& ji) {
  if (!has_data(ji) && needed_columns(ji).end == 0) return DecodeStatus::kRowDone;
  for (const ComponentInfo& component : ji.frame.components()) {
    ji.imcu.prog_rows[component.index].blocks.zero();
    ji.imcu.prog_rows[component.index].masks.zero();
  }
  CoefficientSink sink(ji);
  return for_each_scan(ji, [&] { return walk_scan(ji, choose_decoders(ji), sink); });
}

// Calls visit(component, column in the frame, row in the iMCU row, block) for the strip's blocks.
template <class Visit>
void for_each_needed_block(const JpegInfo& ji, Visit visit) {
  if (needed_columns(ji).end == 0) return;
  const MainBuffer& strip = ji.main_buffer;
  for (const ComponentInfo& component : ji.frame.components()) {
    const CoefficientRow& coefficients = ji.imcu.prog_rows[component.index];
    const int per_cell = component.h_samp * ji.geometry.scale.pooled_blocks();
    const int end = std::min((strip.first_cell + strip.cell_count) * per_cell,
                             coefficients.first_col + coefficients.stride);
    for (int row = 0; row < component.v_samp; ++row) {
      for (int col = strip.first_cell * per_cell; col < end; ++col) {
        visit(component, col, row, coefficients.block(coefficients.index(col, row)));
      }
    }
  }
}

DecodeStatus transform_coefficients(JpegInfo& ji, SampleRows* lists) {
  const MainBuffer& strip = ji.main_buffer;
  for_each_needed_block(
      ji, [&](const ComponentInfo& component, int col, int row, const Block* block) {
        const BlockTransform& transform = strip.transform[component.index];
        transform.idct(transform.range_limit, transform.multipliers, block,
                       lists[component.index] + ptrdiff_t{row} * transform.dct_v_scaled,
                       (col - strip.first_cell * component.h_samp) * transform.dct_h_scaled);
      });
  return finish_imcu_row(ji);
}

IMcuRowDecoder* choose_pass(const JpegInfo& ji) {
  if (ji.geometry.scale.pooled_blocks() > 1) return DORVJ_RegionProgIDctMore16;
  if (ji.region.role == RegionRole::kChild) return DORVJ_RegionProgIDct;
  return ji.options.partial ? DORVJ_ProgIDctPartial : DORVJ_ProgIDct;
}

}  // namespace

DecodeStatus DORVJ_ProgDecodeSingleiMcu(JpegInfo* ji, SampleRows* lists) {
  DecodeStatus status;
  do {
    status = replay_scans(*ji);
    if (status == DecodeStatus::kRowDone) status = choose_pass(*ji)(ji, lists);
  } while (status == DecodeStatus::kRowDone && continues_strip(*ji));
  return status;
}

DecodeStatus DORVJ_ProgDecodeSingleiMcuScan(JpegInfo* ji, SampleRows*) {
  return finish_imcu_row(*ji, replay_scans(*ji));
}

// The strip's cells say which blocks are needed, so these three differ in nothing else.
DecodeStatus DORVJ_ProgIDct(JpegInfo* ji, SampleRows* lists) {
  return transform_coefficients(*ji, lists);
}

DecodeStatus DORVJ_ProgIDctPartial(JpegInfo* ji, SampleRows* lists) {
  return transform_coefficients(*ji, lists);
}

DecodeStatus DORVJ_RegionProgIDct(JpegInfo* ji, SampleRows* lists) {
  return transform_coefficients(*ji, lists);
}

DecodeStatus DORVJ_RegionProgIDctMore16(JpegInfo* ji, SampleRows* lists) {
  for_each_needed_block(*ji,
                        [&](const ComponentInfo& component, int col, int row, const Block* block) {
                          add_to_pool(*ji, component.index, col, row, block[0]);
                        });
  if (ends_strip(*ji)) drain_pool(*ji, lists, Pooling::kByPlace);
  return finish_imcu_row(*ji);
}

}  // namespace xjpeg
