// Which picture of the input a record asks for, and which way up.
#pragma once

#include "decoder/state/decode_input.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// A reader at the start of the record's picture, or null.
Owned<DecodeInput> open_image(DecInfo& info);

// Adds the rotation that the Exif orientation asks for to the option word, if that says to.
// False when memory or the input fails, so that nobody knows which way is up.
[[nodiscard]] bool apply_exif_orientation(DecInfo& info);

struct ThumbnailChoice {
  bool failed = false;       // the header cannot be read
  Owned<DecodeInput> input;  // null when the picture itself is to be decoded
};

// Opens the embedded thumbnail if the record asks for it and it is usable, and then sets the
// record's decode mode and picture size for it.
ThumbnailChoice open_thumbnail(DecInfo& info);

// Calls `bool decode(Owned<DecodeInput>)` for the thumbnail, where that applies, and for the
// picture itself if not or if that fails.
template <class Decode>
bool decode_requested_picture(DecInfo& info, Decode decode) {
  if (!apply_exif_orientation(info)) return false;
  ThumbnailChoice thumbnail = open_thumbnail(info);
  if (thumbnail.failed) return false;
  if (thumbnail.input && decode(std::move(thumbnail.input))) return true;

  info.dec_mode = XJPEG_MODE_DEFAULT;
  info.image_width = info.image_height = 0;
  Owned<DecodeInput> image = open_image(info);
  return image && decode(std::move(image));
}

}  // namespace xjpeg
