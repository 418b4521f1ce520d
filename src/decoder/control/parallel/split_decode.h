// One decode split into bands of rows: whether it can be, and what its bands have in common.
//
// The caller's record is only surveyed. Below it hangs a master record for the span of the call,
// and below that one record for each band. A band is a partial decode, which gives exactly the crop
// of the whole, so the bands join whatever their heights.
#pragma once

#include <cstdint>
#include <optional>

#include "decoder/frontend/dec_record.h"
#include "decoder/state/jpeg_info.h"
#include "xjpeg/error.h"

namespace xjpeg {

// The arguments that every parallel entry point takes.
struct SplitRequest {
  DecInfo& info;
  uint8_t* out;
  Size size;  // of the whole picture
  int32_t sample_size;
};

// What a plain decode of the request would find.
struct Survey {
  Frame frame;
  int restart_interval = 0;
  uint32_t input_size = 0;
  bool from_map = false;
  OutputGeometry geometry;
  int strip_height = 0;
  Rect area;  // of the output, that the buffer holds; it may reach beyond the picture

  // Those of the area's rows that show the picture.
  int rows() const { return geometry.wanted.height; }

  // Raises `rows` to whole MCU rows, and to as many of them as end with a restart interval.
  int whole_restart_cycles(int rows) const;
};

// Whether another record can read the input without disturbing this one.
bool can_reopen(const IoRecord& io);

// Nothing when the request is for the calling thread alone. Otherwise the record now says what it
// would after a plain decode.
std::optional<Survey> survey(const SplitRequest& request);

class SplitDecode {
 public:
  SplitDecode(const SplitRequest& request, Rect area);
  SplitDecode(const SplitDecode&) = delete;
  SplitDecode& operator=(const SplitDecode&) = delete;

  // Null when it cannot be created. Its rectangle and its band frame are the area.
  DecInfo* master() const { return master_.get(); }

  // When all threads have ended: 1, or 0 if any band failed, with the reason in the error word.
  int32_t result() const;

  // Notes that `band` has written this many rows by now.
  void count_rows(DecInfo& band, uint32_t rows_written);

  // The progress check of every band. It calls the caller's with the rows of all, one at a time.
  static uint32_t check(DecInfo* band, uint32_t rows_written);

  // Makes `master` and the decode that it belongs to, if any, fail.
  static void fail(DecInfo& master);

 private:
  DecInfo& caller_;
  DecInfoPtr master_;
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;  // guards the rest
  uint32_t rows_written_ = 0;
  bool stopped_ = false;
  DecodeError error_ = XJPEG_ERROR_NONE;
};

// A child of `master` for the rectangle `band` of a picture of `size` pixels; or null.
DecInfoPtr make_band(DecInfo& master, Rect band, Size size, int32_t sample_size);

// The buffer for a band that begins `row` rows down `out`, which is `width` pixels wide. In a
// format that is not RGB a band finds its own rows.
uint8_t* band_address(PixelFormat format, uint8_t* out, int32_t width, int32_t row);

// Decodes a band at its record's output size; a failure is also its parent's.
bool decode_band(DecInfo& band, uint8_t* out);

}  // namespace xjpeg
