// Decode requests as the input picks them, and where their pixels must land.
#pragma once

#include "harness.h"
#include "support/decoding.h"

namespace xjpeg::testing {

// Enough for every path of the decoder but the threaded ones and the modes of the two-step decode.
inline constexpr int kSmallFramePixels = 80'000;
inline constexpr int kLargeFramePixels = 1'200'000;

// The picture's size, or a made-up one when the header is bad. Nothing when some frame in the file,
// be it a thumbnail's, has more than `most_pixels`: time follows that, not the file's length.
std::optional<Size> affordable_frame(const Bytes& jpeg, int most_pixels);

// Bands and region maps refuse a sampling factor of 4.
bool has_mappable_sampling(const Bytes& jpeg);

struct Request {
  PixelFormat format;
  DecOption option;  // asks for neither the thumbnail nor a region map
  InputKind input;
  Size size;
  int sample_size;  // about how much smaller than the frame that is

  size_t bytes() const { return buffer_bytes(format, size); }
};

Request pick_request(Choices& choices, Size frame);

// Mostly begins inside the picture, and may end beyond it.
Rect pick_rectangle(Choices& choices, Size picture);

// The buffer of a whole decode, and the fitted picture in it.
struct Fit {
  Size canvas;
  Rect picture;
};

// From what a record says after it was set up for `size`.
Fit fit_of(const DecInfo& info, Size size);

struct Whole {
  Bytes pixels;
  Fit fit;
};

// Nothing when the decode fails.
std::optional<Whole> decode_whole(const Record& record, Size size);

}  // namespace xjpeg::testing
