// Ownership and cancellation of decode records, for the library's own use.
#pragma once

#include <memory>

#include "platform/shared_word.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// Unlike TOVEKDORV_DestroyDecInfo this leaves gTOVEKDORV_Error alone, so that cleaning up after a
// failure does not erase its reason.
struct DestroyDecInfo {
  void operator()(DecInfo* info) const;
};

using DecInfoPtr = std::unique_ptr<DecInfo, DestroyDecInfo>;

// A cleared record without an input or a check function; null when memory runs out.
DecInfoPtr make_blank_dec_info();

// The record whose kept state `info` borrows: the holder of the region map that it decodes from.
// Null when it keeps none or its own.
DecInfo* lender_of(const DecInfo& info);

// Makes the state that `lender` keeps, if any, the borrower's kept state too, in place of what the
// borrower borrowed before. False, with the error word set, when memory runs out.
[[nodiscard]] bool lend_kept_state(const DecInfo& lender, DecInfo& borrower);

// Lets go of a borrowed kept state; a record's own is left alone.
void return_kept_state(DecInfo& borrower);

// Makes every record that borrows this state forget it, because it is about to go.
void recall_loans(JpegInfo& ji);

// The record whose cancel a tile obeys beside its own: the holder of its map, or else the record it
// was made from. Null for a record that is no tile, and for a band, which its master cancels.
DecInfo* cancel_holder_of(const DecInfo& tile);

// A tile is cancelled by its own word, and also as its holder is.
bool is_cancelled(const DecInfo& info);
inline void clear_cancel(DecInfo& info) { store_shared(info.cancel, 0); }

// Cancels the record and all its registered descendants; safe while other threads create and
// destroy them.
//
// A new child starts uncancelled. But a cancellation either reaches it or is visible in the parent
// by the time the child is returned, so a creator that then tests is_cancelled(parent) misses none.
void cancel_decode(DecInfo& info);

}  // namespace xjpeg
