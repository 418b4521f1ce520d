// Two passes over one scan, of which one spares the other work by publishing where it stands.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// Store the state between two strips in the block, and go on from there. Hold the block's mutex.
void publish_state(const JpegInfo& ji, PeerBlock& block);
void adopt_state(JpegInfo& ji, const PeerBlock& block);

enum class HandoverStatus : uint32_t {
  kNotApplicable = 201,
  kPublished = 301,
  kNothingToDo = 302,  // the other pass is done, or has published nothing yet
  kAhead = 303,        // the published row lies further down
  kAdopted = 304,
  kBehind = 305,
};

// Plays the role that the record's PeerBlock names, through the block of its parent. A publisher
// serves the upper half of the frame; an adopter takes the state if it is of its current row.
XJPEG_API HandoverStatus DORVJ_LookUpOtherThread(JpegInfo* ji);

// The JpegInfo::before_strip of a record with a role. An adopter leaps to the published row, unless
// that would leave out a strip which it needs.
void meet_other_thread(JpegInfo* ji);

}  // namespace xjpeg
