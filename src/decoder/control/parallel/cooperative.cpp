/*
 * Lets two threads, each with its own pass over one sequential picture, divide the strips between
 * them through a claim table and a shared PeerBlock. dualdecode_jpeg asks take_turn what to do at
 * the current row; that happens under the shared mutex, while the decoding itself runs outside it.
 * A strip is then decoded, passed over, or leapt across by adopting the state that the other
 * thread has published.
 */
#include "decoder/control/parallel/cooperative.h"

#include <algorithm>
#include <utility>

#include "decoder/control/parallel/hand_over.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/rows/row_decoders.h"
#include "decoder/entropy/dual_pass.h"
#include "decoder/frontend/dec_record.h"
#include "platform/thread.h"

namespace xjpeg {
namespace {

// Lets the output go on at the next strip, whoever wrote the rows above it.
void move_output_to_strip(JpegInfo& ji) {
  // With 16 rows counted as written and a strip that begins 48 rows into the needed area, next_row
  // grows by 32, past what the other thread wrote. The clamp keeps a strip that starts above the
  // area at row 0.
  const Rect& needed = ji.geometry.needed;
  const int row = std::clamp(strip_top(ji) - needed.y, 0, needed.height);
  ji.output.store.next_row += row - std::exchange(ji.output.rows_written, row);
}

DecodeStatus process_whole_strip(JpegInfo& ji, IMcuRowDecoder decode, uint32_t& row_count,
                                 bool skip) {
  // Only at one to one does a strip's top name its output row.
  if (ji.geometry.one_to_one() && ji.main_buffer.empty()) move_output_to_strip(ji);
  row_count = 0;
  const DecodeStatus status =
      process_strip(ji, skip ? DORVJ_SkipSingleiMcu : decode, &row_count, UINT32_MAX,
                    skip ? DORVJ_SkipRowUpsample : DORVJ_SetupUpsample);
  flush_store(ji);
  row_count = 0;
  return status;
}

enum class Turn { kDecode, kSkip, kLeapt, kStop };

// Runs under the shared mutex, and so does the shared record's progress check.
Turn take_turn(const DualDecodeTask& task) {
  JpegInfo& ji = *task.ji;
  DecInfo& info = *task.dec_info;
  PeerBlock& shared = info.peer_block;
  MutexLock lock(shared.mutex);
  const auto own_row = static_cast<uint32_t>(ji.imcu.input_imcu_row);
  // Publishing only from further down means that the shared row never goes back here.
  if (own_row > shared.imcu_row && can_resume(ji)) publish_state(ji, shared);
  // This has to come before the lookup below: the table has one entry for each scaled row, and a
  // finished pass may stand beyond the last.
  if (is_finished(ji) || is_cancelled(info)) return Turn::kStop;

  uint32_t& claim = task.claims[ji.main_buffer.output_scanline];
  if (claim == kFreeRow) {
    const bool go_on = !info.check_fn || info.check_fn(&info, ji.output.rows_written);
    // The refusal stays in the table, so the other thread stops as well when it comes to this row.
    claim = go_on ? kClaimedRow : kRefusedRow;
    return go_on ? Turn::kDecode : Turn::kStop;
  }
  if (claim != kClaimedRow || !ji.geometry.one_to_one()) return Turn::kStop;
  // At row 4 with row 6 published, the pass adopts that state and asks again from row 6. At row 6
  // or later the block has nothing newer, so the strip must be passed over in the data.
  if (own_row >= shared.imcu_row) return Turn::kSkip;
  adopt_state(ji, shared);
  return Turn::kLeapt;
}

}  // namespace

DecodeStatus DORVJ_ProcessDataSkipRow(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  const bool reduced = ji->geometry.scale.scale_code != kFullScale;
  return process_strip(*ji, reduced ? DORVJ_DecodeSingleiMcu_resize : DORVJ_DecodeSingleiMcu,
                       counter, avail, DORVJ_SkipRowUpsample);
}

DecodeStatus DORVJ_Decode_Dualcore_Nowait(DecInfo*, uint32_t, JpegInfo* ji, int32_t rows,
                                          uint32_t scaled) {
  if (ji->frame.progressive()) return DecodeStatus::kAgain;
  return drive_rows(*ji, scaled ? DORVJ_ProcessData_resize : DORVJ_ProcessData, rows);
}

DecodeStatus DORVJ_SkipSingleiMcu(JpegInfo* ji, SampleRows*) {
  if (is_finished(*ji)) return DecodeStatus::kEnd;
  const McuDecoders skippers{.inside = DORVJ_SkipMcuDual, .outside = DORVJ_SkipMcuDual};
  DecodeStatus status;
  do {
    status = finish_imcu_row(*ji, walk_imcu_row(*ji, skippers, NoSink{}));
  } while (status == DecodeStatus::kRowDone && continues_strip(*ji));
  return status;
}

DecodeStatus DORVJ_ProcessMCU(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t, uint32_t skip) {
  return process_whole_strip(*ji, DORVJ_DecodeSingleiMcu, *counter, skip);
}

DecodeStatus DORVJ_ProcessDataMCU_resize(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t,
                                         uint32_t skip) {
  return process_whole_strip(*ji, DORVJ_DecodeSingleiMcu_resize, *counter, skip);
}

int32_t dualdecode_jpeg(DualDecodeTask* task) {
  if (!task || !task->ji || !task->dec_info || !task->claims || task->ji->frame.progressive()) {
    return 0;
  }
  JpegInfo& ji = *task->ji;
  // Outside the mutex the pass must neither call a progress check nor record resume points.
  DecInfo blank{};
  DecInfo* const own_record = std::exchange(ji.dec_info, &blank);
  StripController* controller = task->scaled ? DORVJ_ProcessDataMCU_resize : DORVJ_ProcessMCU;
  for (Turn turn; (turn = take_turn(*task)) != Turn::kStop;) {
    uint32_t rows = 0;
    // A leap has only moved the pass; the strip where it landed still needs a turn of its own.
    if (turn == Turn::kLeapt) continue;
    if (controller(&ji, nullptr, &rows, 1, turn == Turn::kSkip) == DecodeStatus::kError) break;
  }
  // The blank record lives on this stack, so the pass must not keep pointing at it after the
  // return.
  ji.dec_info = own_record;
  return 0;
}

}  // namespace xjpeg
