// The baseline entropy coder around the vector block coder.
#include "encoder/baseline.h"

#include "encoder/log.h"
#include "encoder/scan.h"
#include "encoder/transform.h"

namespace xjpeg::enc {
namespace {

// Turns rows of samples into Huffman-coded bytes. A row is transformed as a whole, then coded MCU
// by MCU, each after the restart marker that may be due. Output goes through the bit writer of the
// destination in the entropy state, and each writing step reserves its worst-case room before it
// touches the writer.
constexpr Failure kMcuFailed{"__zem_jpeg_enc_encode_1mcu_blk Fail", 5213};

// Stuffing can double what the coefficients take.
constexpr uint32_t kBlockRoom = 2 * kBlockSize * kMaxCoefficientBits / 8 + BitWriter::kSlackBytes;
// For a marker, or for 31 bits and their stuffing.
constexpr uint32_t kWordRoom = 8 + BitWriter::kSlackBytes;

}  // namespace

int __zem_jpeg_enc_compress_data(JEInfo* je, const SampleArray* samples) {
  transform_imcu_row(*je, samples);
  if (!code_imcu_row(*je, __zem_jpeg_enc_encode_1mcu_blk)) return log_failure(__func__, kMcuFailed);
  return 1;
}

// The marker has to precede the MCU's first block. Blocks of one component share a DC prediction:
// after a DC of 50, one of 57 is coded as the difference 7. The prediction moves on before the
// block is coded, so a failed MCU can't simply be tried again.
[[gnu::flatten]] int __zem_jpeg_enc_encode_1mcu_blk(JEInfo* je, int16_t* const* blocks) {
  const EncScan& scan = je->scan;
  EncWorkState& state = je->entropy;
  if (!__zem_jpeg_write_restart_marker(je, &state)) return 0;
  for (int i = 0; i < scan.blocks_in_mcu; ++i) {
    const int member = scan.mcu_membership[i];
    const EncComponentInfo& component = *scan.cur_comp_info[member];
    const int last_dc = std::exchange(state.last_dc_val[member], blocks[i][0]);
    if (!encode_one_block(&state, blocks[i], last_dc, je->tables.dc_derived[component.dc_tbl_no],
                          je->tables.ac_derived[component.ac_tbl_no])) {
      return 0;
    }
  }
  return 1;
}

// Call it once per MCU, since the test also counts. No marker due is a success.
int __zem_jpeg_write_restart_marker(JEInfo* je, EncWorkState* state) {
  if (!je || !state) return 0;
  if (!restart_is_due(je->scan, *state)) return 1;
  if (!state->dest->reserve(kWordRoom)) return 0;
  restart(*state, &state->dest->writer);
  return 1;
}

int encode_one_block(EncWorkState* state, const int16_t* block, int32_t last_dc,
                     const EncDerivedTbl* dc, const EncDerivedTbl* ac) {
  // Reserving can replace the buffer, so `writer.next` is read only afterwards.
  if (!state->dest->reserve(kBlockRoom)) return 0;
  BitWriter& writer = state->dest->writer;
  writer.next = encode_kernels().encode_block(&writer, writer.next, block, last_dc, dc, ac);
  return 1;
}

// With a size of 0 it adds nothing and just drains completed bytes; an incomplete last byte stays
// in the writer.
int __zem_jpeg_enc_write_bits(EncWorkState* state, uint32_t code, uint32_t size) {
  if (!state->dest->reserve(kWordRoom)) return 0;
  state->dest->writer.put(code, size);
  state->dest->writer.drain();
  return 1;
}

int __zem_jpeg_enc_finish_compression(JEInfo* je) {
  // Uses the entropy state's destination, not the record's: in column mode the state is swapped,
  // and each row must finish in its own buffer.
  EncDest& dest = *je->entropy.dest;
  if (!dest.reserve(kWordRoom)) return 0;
  dest.writer.finish();
  return 1;
}

}  // namespace xjpeg::enc
