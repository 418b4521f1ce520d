// The order of the passes, and the headers between them.
#include "encoder/progressive/passes.h"

#include <utility>

#include "encoder/log.h"
#include "encoder/output/markers.h"
#include "encoder/pool.h"
#include "encoder/progressive/coder.h"
#include "encoder/progressive/script.h"
#include "encoder/scan.h"
#include "encoder/transform.h"
#include "kernels/encode/zigzag.h"
#include "platform/arithmetic.h"

namespace xjpeg::enc {
namespace {

// Runs a progressive encode as a series of passes over stored coefficients. A scan normally takes
// two passes, one that counts symbols for its optimal tables and one that writes it, and
// je->master records which is due. start_progression prepares the first pass, whose rows go
// through __zem_jpeg_enc_compress_first_pass; run_remaining_passes then finishes that pass and
// runs the others.
constexpr Failure kMcuFailed{"__zem_jpeg_enc_encode_1mcu_blk Fail", 5389};

}  // namespace

bool start_progression(JEInfo* je) {
  je->phuff = make_pooled<PhuffState>(je);
  if (!je->phuff) return false;
  xjpeg_simple_progression(je);
  // The master state has to be reset before the first prepare, which reads its scan number and
  // gathering flag.
  xjpeg_init_c_master_control(je);
  xjpeg_prepare_for_pass(je);
  return true;
}

bool run_remaining_passes(JEInfo* je) {
  // Finishing leaves is_last_pass alone, so the test still speaks of the pass just finished, and
  // the last one is completed before the loop ends.
  for (xjpeg_finish_pass_master(je); !je->master.is_last_pass; xjpeg_finish_pass_master(je)) {
    xjpeg_prepare_for_pass(je);
    while (has_rows_left(*je)) {
      if (!__zem_jpeg_enc_compress_output(je, nullptr)) return false;
    }
  }
  // Headers and the end of a pass return no result, so their failures are picked up here.
  return !je->dest.failed;
}

int __zem_jpeg_enc_compress_first_pass(JEInfo* je, const SampleArray* samples) {
  transform_imcu_row(*je, samples);
  for (const EncComponentInfo& component : je->frame.components()) {
    const BlockArry rows = imcu_block_rows(*je, component);
    for (int y = 0; y < component.v_samp_factor; ++y) {
      to_zigzag(rows[y], component.width_in_blocks);  // once here spares every later pass
    }
  }
  return __zem_jpeg_enc_compress_output(je, nullptr);
}

int __zem_jpeg_enc_compress_output(JEInfo* je, const SampleArray* /*unused*/) {
  // The coder was chosen for the current scan by xjpeg_start_pass_phuff, so a pass must be
  // prepared before any row is coded.
  return code_imcu_row(*je, je->phuff->encode_mcu) || log_failure(__func__, kMcuFailed);
}

void xjpeg_init_c_master_control(JEInfo* je) {
  je->master = {.gathering = true, .is_last_pass = false, .scan_number = 0};
}

void xjpeg_finish_pass_master(JEInfo* je) {
  MasterControl& master = je->master;
  if (master.gathering) {
    xjpeg_finish_pass_gather_phuff(je);
  } else {
    xjpeg_finish_pass_phuff(je);
    ++master.scan_number;
  }
  // After counting, the same scan is written; after writing, the next one is counted. Scan 0 thus
  // runs with gathering true, then false, and scan 1 begins with true again.
  master.gathering = !master.gathering;
}

void xjpeg_prepare_for_pass(JEInfo* je) {
  MasterControl& master = je->master;
  xjpeg_select_scan_parameters(je);
  xjpeg_per_scan_setup(je);
  // Has to come after the scan is selected and before is_last_pass is worked out. A final scan
  // that refines DC has just this one pass, which must count as the last.
  if (refines_dc(je->scan)) master.gathering = false;  // bare bits: there is nothing to count
  master.is_last_pass = !master.gathering && master.scan_number == je->script.num_scans - 1;

  // Each pass walks the same coefficients again from the top.
  je->coef.imcu_row_num = 0;
  __zem_jpeg_enc_setup_imcu(je);
  xjpeg_start_pass_phuff(je, master.gathering);
  // Headers wait for the writing pass, because the optimal tables exist only once the counting
  // pass is finished.
  if (master.gathering) return;
  if (master.scan_number == 0) xjpeg_write_frame_header(je);
  xjpeg_wirte_scan_header(je);
}

void xjpeg_write_frame_header(JEInfo* je) {
  for (const EncComponentInfo& component : je->frame.components()) {
    __zem_jpeg_enc_write_dqt_marker(je, component.quant_tbl_no);
  }
  __zem_jpeg_enc_write_sof_marker(je, marker::with_prefix(marker::kSof2));
}

void xjpeg_wirte_scan_header(JEInfo* je) {
  const EncScan& scan = je->scan;
  if (!refines_dc(scan)) {
    for (const EncComponentInfo* component : scan.components()) {
      // Components may share a table; the marker writer skips one already written, so it goes out
      // once.
      __zem_jpeg_enc_write_dht_marker(je, table_number(scan, *component), /*is_ac=*/scan.Ss != 0);
    }
  }
  if (je->master.scan_number == 0) write_restart_interval(je);
  __zem_jpeg_enc_write_sos_marker(je);
}

void xjpeg_enc_release_prog_info(JEInfo* je) {
  if (!je->phuff) return;
  __zem_enc_fake_free(je, std::exchange(je->phuff, nullptr));
  for (const EncComponentInfo& component : je->frame.components()) {
    const BlockArry rows = std::exchange(je->coef.blocks[component.component_index], nullptr);
    // The data block is found through the first entry of the list, so it must be freed before the
    // list itself.
    __zem_enc_fake_free(je, rows[0]);
    __zem_enc_fake_free(je, rows);
  }
}

// Division truncates towards 0, which for a negative value is already upwards.
int32_t xjpeg_round_up(int32_t value, int32_t multiple) {
  // For example, -7 with multiple 4 gives -7 / 4 = -1 and then -4.
  return value < 0 ? value / multiple * multiple : round_up(value, multiple);
}

uint32_t xjpeg_round_up_pow2(uint32_t value, uint32_t power_of_two) {
  return round_up_pow2(value, power_of_two);
}

}  // namespace xjpeg::enc
