/*
 * Works out how large a picture is decoded, which part of it is used and where its pixels land in
 * the buffer. plan_geometry fits the frame to the request, picks a decoder scale for that target,
 * cuts the result to the box and narrows it to the requested rectangle. Fitting and cutting happen
 * before rotation, while the request and the rectangle are in rotated coordinates, so turned and
 * before_rotation convert between the two. plan_placement reads the geometry from the JpegInfo, so
 * the plan must be stored there first.
 */
#include "decoder/control/setup/geometry.h"

#include <algorithm>

#include "pixel/format.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

// Carries the eighth's scale code with a numerator of 3, so tests on scale_code alone treat it as
// an eighth.
constexpr Scale kThreeEighths{kEighthScale, 3};

// length * numerator / denominator
int32_t scale_down(int64_t length, int32_t numerator, int32_t denominator) {
  // The product is taken in 64 bits and the result capped, so large sides cannot wrap. 5 * 3 / 8
  // gives 1 here and 2 in scale_up.
  return static_cast<int32_t>(std::min<int64_t>(length * numerator / denominator, INT32_MAX));
}
int32_t scale_up(int64_t length, int32_t numerator, int32_t denominator) {
  return static_cast<int32_t>(
      std::min<int64_t>(divide_up(length * numerator, denominator), INT32_MAX));
}

uint32_t fit_policy(const JpegInfo& ji) { return ji.options.option & XJPEG_OPTION_FIT_MASK; }

Size turned(Size size, const OutputGeometry& geometry) {
  return geometry.quarter_turn() ? size.transposed() : size;
}

// The size at which a picture fills, or fits into, a box. Only stretching enlarges.
Size fit_target(Size image, Size box, uint32_t fit) {
  if (fit == XJPEG_FIT_STRETCH) return box;
  if (box.holds(image)) return image;
  // Truncation lets a box that is off by a fraction count as the same shape. For 4000x3000, a
  // 334x250 box matches because 334 * 3000 / 4000 truncates to 250; cropping would otherwise aim
  // at 334x251.
  const bool same_aspect = scale_down(box.width, image.height, image.width) == box.height ||
                           scale_down(box.height, image.width, image.height) == box.width;
  if (same_aspect && image.holds(box)) return box;

  const int32_t width = std::min(box.width, image.width);
  const Size by_width{width, scale_up(width, image.height, image.width)};
  const Size by_height{scale_up(box.height, image.width, image.height), box.height};
  // For 4000x3000 in a 1000x1000 box, by_width is 1000x750 and by_height is 1334x1000. Fitting
  // takes the first; cropping takes the second, and crop_to_box trims the excess.
  if (fit != XJPEG_FIT_CROP) return by_width.height > box.height ? by_height : by_width;
  const Size cover = by_width.height < box.height ? by_height : by_width;
  // Covering a tall box could enlarge the picture: a 1000x5000 box would need 6667x5000. The image
  // then keeps its own size and is only cut.
  return image.holds(cover) ? cover : image;
}

// The smallest scale that still covers the target on the side that shrinks least.
int covering_scale_code(Size image, Size target, int smallest) {
  if (target.holds(image)) return kFullScale;
  // Compares target / image for both sides by cross-multiplying, which avoids fractions. The side
  // with the larger ratio decides, since it can bear the least reduction.
  const bool width_limits =
      int64_t{image.width} * target.height <= int64_t{image.height} * target.width;
  const int32_t have = width_limits ? image.width : image.height;
  const int32_t need = width_limits ? target.width : target.height;
  // Starts at the coarsest scale and refines until the side is long enough. For 4000 to 1000, an
  // eighth gives 500, too short, and a quarter gives 1000, so a quarter is chosen.
  int code = smallest;
  while (code > kFullScale && divide_nearest(have, 1 << code) < need) --code;
  return code;
}

Scale apply_decode_mode(int code, DecMode mode) {
  // The smaller modes go one step below the covering scale, so the output stage may have to
  // enlarge. The code + 1 can pass the coarsest scale allowed; choose_scale caps it.
  switch (mode) {
    case XJPEG_MODE_SMALLER:
      return code == kHalfScale ? kThreeEighths : Scale{code + 1};
    case XJPEG_MODE_SMALLEST:
      return code == kFullScale ? kThreeEighths : Scale{code + 1};
    case XJPEG_MODE_EIGHTH:
      return {kEighthScale};
    default:
      return {code};
  }
}

Scale choose_scale(const JpegInfo& ji, Size target) {
  const bool region = ji.region.role == RegionRole::kChild;
  const int code =
      covering_scale_code(ji.frame.size, target, region ? kSmallestScale : kEighthScale);
  Scale scale = apply_decode_mode(code, ji.options.decode_mode);
  // Progressive frames are not given three eighths; they take the next larger scale, a half.
  if (ji.frame.progressive() && scale == kThreeEighths) return {kHalfScale};
  const int smallest = ji.frame.progressive() && !region ? kEighthScale : kSmallestScale;
  scale.scale_code = std::min(scale.scale_code, smallest);
  return scale;
}

// Dropping the last pixel is better than resampling for its sake.
int32_t scaled_side(int32_t side, Scale scale, int32_t target) {
  // A side of 3 at an eighth rounds to 0 and is raised to 1. A side of 4004 at a quarter gives
  // 1001, which becomes 1000 if that is the target.
  const int32_t scaled = std::max(1, divide_nearest(side * scale.scale_num, 1 << scale.scale_code));
  return scaled - 1 == target ? target : scaled;
}

// Whether the picture is a thumbnail that stands in for the main one at some sample size.
bool stands_in(const JpegInfo& ji) {
  return ji.options.decode_mode == XJPEG_MODE_THUMBNAIL && ji.dec_info->sample_size != 0;
}

// What the picture is fitted to, before the rotation: for a stand-in, the main picture at the
// sample size, unless the request is smaller.
Size fitting_box(const JpegInfo& ji, const OutputGeometry& geometry) {
  const DecInfo& info = *ji.dec_info;
  const Size box = turned(geometry.request, geometry);
  const Size sampled{info.image_width, info.image_height};
  return stands_in(ji) && !sampled.empty() && box.holds(sampled) ? sampled : box;
}

// A stand-in fills its box as the main picture would, and so may be enlarged.
Size target_in(const JpegInfo& ji, Size box) {
  const Size image = ji.frame.size;
  return stands_in(ji) && box.holds(image) ? box : fit_target(image, box, fit_policy(ji));
}

void crop_to_box(OutputGeometry& geometry, Size box) {
  // The source is the centred part of the scaled picture that matches the kept part of the target.
  // With scaled 2000x1500, target 1334x1000 and box 1000x1000, the output is 1000x1000 and the
  // source is 1500x1500 at (250, 0).
  const Size scaled = geometry.scaled;
  const Size target = geometry.target;
  geometry.output = {std::min(target.width, box.width), std::min(target.height, box.height)};
  const int32_t width = scale_up(scaled.width, geometry.output.width, target.width);
  const int32_t height = scale_up(scaled.height, geometry.output.height, target.height);
  geometry.source = {(scaled.width - width) / 2, (scaled.height - height) / 2, width, height};
}

// The record's rectangle, if it has one, in the coordinates of the rotated output.
std::optional<Rect> asked_rectangle(const JpegInfo& ji, Size request) {
  const DecInfo& info = *ji.dec_info;
  const Rect rect{info.rect_x, info.rect_y, info.rect_w, info.rect_h};
  const bool in_force = ji.options.partial || ji.region.role == RegionRole::kChild;
  // An all-zero rectangle means none was asked for. A single zero side takes the request's length
  // instead, and clip later trims what runs past the picture.
  if (!in_force || ji.options.scan_only || rect == Rect{}) return {};
  return Rect{rect.x, rect.y, rect.width ? rect.width : request.width,
              rect.height ? rect.height : request.height};
}

// Empty when the rectangle does not begin inside the picture.
Rect clip(Rect rect, Size picture) {
  if (rect.x < 0 || rect.y < 0) return {};
  return {rect.x, rect.y, std::min(rect.width, picture.width - rect.x),
          std::min(rect.height, picture.height - rect.y)};
}

// The rectangle of `picture` that the rotation carries to `rect`.
Rect before_rotation(Rect rect, Size picture, Rotation rotation) {
  // For a 400x300 picture turned by 90, the rectangle at (10, 20) of 50x60 comes from (20, 240) of
  // 60x50.
  switch (rotation) {
    case XJPEG_ROTATE_90:
      return {rect.y, picture.height - rect.right(), rect.height, rect.width};
    case XJPEG_ROTATE_180:
      return {picture.width - rect.right(), picture.height - rect.bottom(), rect.width,
              rect.height};
    case XJPEG_ROTATE_270:
      return {picture.width - rect.bottom(), rect.x, rect.height, rect.width};
    default:
      return rect;
  }
}

Placement place_whole(const JpegInfo& ji, uint8_t* buffer) {
  const Size picture = turned(ji.geometry.output, ji.geometry);
  const Size canvas = fit_policy(ji) == XJPEG_FIT_TIGHT ? picture : ji.geometry.request;
  Rect place{0, 0, picture.width, picture.height};
  if (fit_policy(ji) != XJPEG_FIT_TOP_LEFT) {
    // When the gap is odd, the spare pixel falls to the right or bottom.
    place.x = (canvas.width - picture.width) / 2;
    place.y = (canvas.height - picture.height) / 2;
  }
  return {buffer, canvas, place};
}

// A band of a format with planes cannot be addressed by one pointer, so it gets the buffer of all
// the bands and finds its own rows.
Placement place_band(const JpegInfo& ji, uint8_t* buffer, Rect band) {
  const DecInfo& info = *ji.dec_info;
  // Without a band_frame_h the buffer is as tall as the request. The picture's rows stop at the
  // end of the output: with 1000 output rows, a band_frame_y of 960 and 64 rows, 40 remain.
  const int32_t rows = info.band_frame_h ? info.band_frame_h : ji.geometry.request.height;
  const Rect picture{0, 0, ji.geometry.wanted.width,
                     std::min(rows, ji.geometry.output.height - info.band_frame_y)};
  return {buffer, {band.width, rows}, picture, band.y - info.band_frame_y};
}

}  // namespace

Size sampled_size(Size image, int32_t sample_size) {
  return {std::max(1, divide_nearest(image.width, sample_size)),
          std::max(1, divide_nearest(image.height, sample_size))};
}

std::optional<OutputGeometry> plan_geometry(const JpegInfo& ji, Size request) {
  const Size image = ji.frame.size;
  if (image.empty() || request.width < 0 || request.height < 0) return {};
  const Size sampled = sampled_size(image, std::max(1, ji.dec_info->sample_size));
  // Each missing side is filled in by itself; it is not derived from the other side's proportions.
  if (request.width == 0) request.width = sampled.width;
  if (request.height == 0) request.height = sampled.height;

  OutputGeometry geometry;
  // With scan_only these defaults stand, so the plan covers the whole frame without fitting or
  // rotation.
  Size box = image;
  geometry.request = geometry.target = image;
  if (!ji.options.scan_only) {
    if (is_rgb(ji.output.out_format)) {
      // Must be set before fitting_box, which turns the request by it.
      geometry.rotation = ji.options.option & XJPEG_OPTION_ROTATION_MASK;
    }
    geometry.request = request;
    box = fitting_box(ji, geometry);
    geometry.target = target_in(ji, box);
    geometry.scale = choose_scale(ji, geometry.target);
  }
  geometry.scaled = {scaled_side(image.width, geometry.scale, geometry.target.width),
                     scaled_side(image.height, geometry.scale, geometry.target.height)};
  const int code = geometry.scale.scale_code;
  geometry.onepass = (code == kHalfScale || code == kQuarterScale) && !ji.frame.progressive() &&
                     ji.scan.header.interleaved() &&
                     ji.scan.header.comps_in_scan == ji.frame.num_components;
  crop_to_box(geometry, box);

  const Size shown = turned(geometry.output, geometry);
  const Rect rect =
      clip(asked_rectangle(ji, request).value_or(Rect{0, 0, shown.width, shown.height}), shown);
  if (rect.size().empty()) return {};
  // Clipping is done on the rotated output; only then is the rectangle carried back. select_output
  // relies on the source and output that crop_to_box has set.
  select_output(geometry, before_rotation(rect, geometry.output, geometry.rotation));
  return geometry;
}

void select_output(OutputGeometry& geometry, Rect wanted) {
  const Rect source = geometry.source;
  const Size output = geometry.output;
  // The near edge rounds down and the far edge up, so partly covered source pixels are included.
  // With source width 1500 and output width 1000, columns 101 to 151 need 151 to 227, a width of
  // 76.
  const int32_t left = scale_down(wanted.x, source.width, output.width);
  const int32_t top = scale_down(wanted.y, source.height, output.height);
  geometry.wanted = wanted;
  geometry.needed = {source.x + left, source.y + top,
                     scale_up(wanted.right(), source.width, output.width) - left,
                     scale_up(wanted.bottom(), source.height, output.height) - top};
}

Placement plan_placement(const JpegInfo& ji, uint8_t* buffer) {
  const auto rect = asked_rectangle(ji, ji.geometry.request);
  if (!rect) return place_whole(ji, buffer);
  if (ji.dec_info->band_child && !is_rgb(ji.output.out_format))
    return place_band(ji, buffer, *rect);
  const Size picture = turned(ji.geometry.wanted.size(), ji.geometry);
  return {buffer, rect->size(), {0, 0, picture.width, picture.height}};
}

}  // namespace xjpeg
