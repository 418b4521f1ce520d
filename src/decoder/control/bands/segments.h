// Segments: passes whose first band lies at a resume point. Each has its own tables, buffers and
// input, so none depends on another or on the pass that it was cloned from.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// The pass that begins at the top. The clones follow it in the order of their points.
inline constexpr int32_t kFirstSegment = 1;

// Fills DecInfo::mid_clones for the record's resume points, from a pass that has kept no scan yet.
// False when a point does not fit the input or memory runs out.
bool create_segments(const JpegInfo& first);

// The slot of segment `number`, or null when there can be none.
JpegInfo** segment_slot(DecInfo& info, int32_t number);

// Tells the record where a clone's segment starts, and at which scale, as a call on it begins and
// again as it returns: the calls of other segments, on other threads, store theirs meanwhile, and
// the caller reads its own segment's after the call.
class SegmentAnnouncement {
 public:
  explicit SegmentAnnouncement(const JpegInfo& ji);
  SegmentAnnouncement(const SegmentAnnouncement&) = delete;
  SegmentAnnouncement& operator=(const SegmentAnnouncement&) = delete;
  ~SegmentAnnouncement() { store(); }

 private:
  void store() const;

  DecInfo& info_;
  int32_t row_;
  int32_t sample_size_;
};

// Opens the input of a clone and brings its decoder to its entry.
bool start_segment(JpegInfo& ji);

}  // namespace xjpeg
