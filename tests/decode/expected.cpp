/*
 * Colour is converted first, on full-size reference output; scaling and turning then work on
 * finished pictures of any channel count, each returning a new one. Four-channel files are fetched
 * as raw components and turned into RGBA in place, while the others come from the reference
 * decoder as RGBA already.
 */
#include "decode/expected.h"

#include <algorithm>

#include "platform/arithmetic.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

void cmyk_to_rgba(uint8_t* p) {
  // 255 in the fourth sample leaves a colour as it is and 0 makes it black; 200 with 128 gives
  // 25600 / 255 = 100.
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
  p[3] = 255;
}

void ycck_to_rgba(uint8_t* p) {
  const int y = p[0], cb = p[1], cr = p[2];
  const int inks[] = {433 - (y + ((22971 * cr + 8192) >> 14)),
                      120 - (y + ((-23401 * cr - 11277 * cb + 16384) >> 15)),
                      481 - (y + ((29033 * cb + 8192) >> 14))};
  // Clamping comes before scaling by the fourth sample, and the shift divides by 256, not 255:
  // samples 0, 128, 128, 255 give inks 254, 255, 254 and pixels 253, 254, 253.
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(inks[c], 0, 255) * p[3] >> 8);
  p[3] = 255;
}

Picture blank(Size size, int channels) {
  return {size.width, size.height, channels, Bytes(size.width * size.height * channels)};
}

}  // namespace

Picture expected_rgba(const Bytes& jpeg, FixtureColor color) {
  const bool inks = color == FixtureColor::kCmyk || color == FixtureColor::kYcck;
  Reference picture =
      reference_decode(jpeg, {inks ? ReferenceOutput::kComponents : ReferenceOutput::kRgba});
  if (!picture.ok || picture.warnings != 0) return {};
  for (size_t i = 0; inks && i < picture.pixels.size(); i += 4) {
    (color == FixtureColor::kCmyk ? cmyk_to_rgba : ycck_to_rgba)(&picture.pixels[i]);
  }
  return picture;
}

Picture box_filtered(const Picture& picture, Size size) {
  Picture result = blank(size, picture.channels);
  for (int y = 0; y < size.height; ++y) {
    const int top = y * picture.height / size.height;
    // An enlargement can give an empty span, so at least one source row is taken, which also keeps
    // the divisor above zero. From 2 rows to 3, the spans are 0-1, 0-1 and 1-2.
    const int bottom = std::max(top + 1, (y + 1) * picture.height / size.height);
    for (int x = 0; x < size.width; ++x) {
      const int left = x * picture.width / size.width;
      const int right = std::max(left + 1, (x + 1) * picture.width / size.width);
      for (int c = 0; c < picture.channels; ++c) {
        int sum = 0;
        for (int v = top; v < bottom; ++v) {
          for (int u = left; u < right; ++u) sum += picture.at(u, v)[c];
        }
        result.at(x, y)[c] =
            static_cast<uint8_t>(divide_nearest(sum, (bottom - top) * (right - left)));
      }
    }
  }
  return result;
}

Picture rotated(const Picture& picture, Rotation rotation) {
  if (rotation == XJPEG_ROTATE_0) return picture;
  Picture result = blank({picture.height, picture.width}, picture.channels);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // One clockwise quarter turn: the top row becomes the right-hand column.
      std::copy_n(picture.at(x, y), picture.channels, result.at(picture.height - 1 - y, x));
    }
  }
  // Each call takes off one quarter, so 270 degrees makes three turns; the value must reach
  // XJPEG_ROTATE_0 in such steps for the recursion to end.
  return rotated(result, rotation - XJPEG_ROTATE_90);
}

}  // namespace xjpeg::testing
