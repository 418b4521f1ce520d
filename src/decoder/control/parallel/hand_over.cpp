/*
 * Hands a pass's place in the entropy-coded data to another pass by way of a PeerBlock, which
 * spares the second the rows above it. publish_state and adopt_state convert between the block and
 * an entropy snapshot. DORVJ_LookUpOtherThread chooses between them by the record's role, and
 * meet_other_thread calls it before a strip and moves an adopter down to the published row where
 * it may.
 */
#include "decoder/control/parallel/hand_over.h"

#include <algorithm>

#include "decoder/control/rows/controllers.h"
#include "decoder/entropy/scan_data.h"
#include "platform/shared_word.h"
#include "platform/thread.h"

namespace xjpeg {
namespace {

HandoverStatus act_as_publisher(const JpegInfo& ji, const DecInfo& other, PeerBlock& shared) {
  if (load_shared(other.peer_block.done)) return HandoverStatus::kNothingToDo;
  // Of 100 iMCU rows, row 48 is the last to be published, as 49 reaches the limit.
  if (ji.imcu.input_imcu_row >= ji.frame.total_imcu_rows() / 2 - 1) {
    return HandoverStatus::kNotApplicable;
  }
  publish_state(ji, shared);
  return HandoverStatus::kPublished;
}

HandoverStatus act_as_adopter(JpegInfo& ji, const PeerBlock& shared) {
  const auto row = static_cast<uint32_t>(ji.imcu.input_imcu_row);
  // Row 0 doubles as the mark of an empty block, so a state published there counts as none.
  if (shared.imcu_row == 0) return HandoverStatus::kNothingToDo;
  if (shared.imcu_row > row) return HandoverStatus::kAhead;
  if (shared.imcu_row < row) return HandoverStatus::kBehind;
  adopt_state(ji, shared);
  return HandoverStatus::kAdopted;
}

}  // namespace

// A snapshot holds neither unread bytes nor a marker, so the block's fields for them stay 0.
void publish_state(const JpegInfo& ji, PeerBlock& block) {
  const EntropySnapshot snapshot = take_snapshot(ji);
  block.imcu_row = block.mcu_row_ctr = ji.imcu.input_imcu_row;
  block.output_scanline = ji.main_buffer.output_scanline;
  block.input_position = snapshot.position;
  block.bit_buffer = snapshot.bit_buffer;
  block.bit_count = snapshot.bit_count;
  block.insufficient_data = snapshot.progress.insufficient;
  block.restarts_to_go = snapshot.progress.restarts_to_go;
  block.next_restart_num = snapshot.progress.next_restart_num;
  std::ranges::copy(snapshot.progress.last_dc_val, block.dc_predictors);
}

// The casts lose nothing as long as publish_state filled the block. The snapshot carries no row
// number, so the jump at the end has to bring the pass to the row that the restored position
// belongs to.
void adopt_state(JpegInfo& ji, const PeerBlock& block) {
  EntropySnapshot snapshot;
  snapshot.position = block.input_position;
  snapshot.bit_buffer = static_cast<uint8_t>(block.bit_buffer);
  snapshot.bit_count = static_cast<uint8_t>(block.bit_count);
  snapshot.progress.insufficient = block.insufficient_data;
  snapshot.progress.restarts_to_go = static_cast<uint16_t>(block.restarts_to_go);
  snapshot.progress.next_restart_num = static_cast<uint8_t>(block.next_restart_num);
  std::ranges::copy(block.dc_predictors, snapshot.progress.last_dc_val.begin());
  restore_snapshot(ji, snapshot);
  jump_to_imcu_row(ji, static_cast<int>(block.imcu_row));
}

HandoverStatus DORVJ_LookUpOtherThread(JpegInfo* ji) {
  const DecInfo& info = *ji->dec_info;
  const PeerBlock& own = info.peer_block;
  if (!info.parent || !own.other) return HandoverStatus::kNotApplicable;
  PeerBlock& shared = info.parent->peer_block;
  // Held for the whole exchange, so an adopter can't read a state that is half written.
  MutexLock lock(shared.mutex);
  if (own.role == XJPEG_PEER_PUBLISHER) return act_as_publisher(*ji, *own.other, shared);
  if (own.role == XJPEG_PEER_ADOPTER) return act_as_adopter(*ji, shared);
  return HandoverStatus::kNotApplicable;
}

// The jumps only try out rows, since nothing is decoded on the way. With strips of two iMCU rows,
// a pass at row 4 tries 6 and then 8: a state published for row 8 is adopted there. One for row 7
// turns out to lie behind, and the pass must return to row 4, where its input still stands.
void meet_other_thread(JpegInfo* ji) {
  const int first_row = ji->imcu.input_imcu_row;
  HandoverStatus status;
  while ((status = DORVJ_LookUpOtherThread(ji)) == HandoverStatus::kAhead &&
         strip_top(*ji) + ji->main_buffer.strip_height <= ji->geometry.needed.y) {
    jump_to_imcu_row(*ji, ji->imcu.input_imcu_row + ji->geometry.scale.pooled_blocks());
  }
  if (status != HandoverStatus::kAdopted) jump_to_imcu_row(*ji, first_row);
}

}  // namespace xjpeg
