// Where the planes of each pixel format lie in a buffer. Nothing else computes a plane's size.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/geometry.h"
#include "xjpeg/pixel_format.h"

namespace xjpeg {

struct Plane {
  uint64_t offset = 0;  // bytes from the start of the buffer
  uint64_t stride = 0;  // bytes in a row
  uint32_t rows = 0;

  constexpr uint64_t end() const { return offset + stride * rows; }
};

// Packed formats have one plane, NV21 and NV12 two, the planar formats three.
struct PlaneLayout {
  int count = 0;  // 0 for an unassigned format code or an empty picture
  std::array<Plane, 3> planes;

  constexpr uint64_t bytes() const { return count ? planes[count - 1].end() : 0; }
};

// log2 of the pixels across and down that share one chroma sample.
struct ChromaShift {
  int x = 0;
  int y = 0;
};

constexpr ChromaShift chroma_shift(PixelFormat format) {
  switch (format) {
    case XJPEG_I420:
    case XJPEG_NV21:
    case XJPEG_NV12:
      return {1, 1};
    case XJPEG_I422:
    case XJPEG_YUYV:
      return {1, 0};
    case XJPEG_I440:
      return {0, 1};
    default:
      return {};
  }
}

constexpr bool is_planar(PixelFormat format) {
  return format == XJPEG_I420 || format == XJPEG_I422 || format == XJPEG_I440 ||
         format == XJPEG_I444;
}

constexpr bool is_semi_planar(PixelFormat format) {
  return format == XJPEG_NV21 || format == XJPEG_NV12;
}

// Bytes per pixel of the formats that hold R, G and B in each pixel; 0 for all others.
constexpr int rgb_pixel_bytes(PixelFormat format) {
  switch (format) {
    case XJPEG_RGB565:
    case XJPEG_RGB565_ALT:
      return 2;
    case XJPEG_RGB888:
    case XJPEG_RGB565A8:
      return 3;
    case XJPEG_ARGB8888:
    case XJPEG_RGBA8888:
    case XJPEG_BGRA8888:
      return 4;
    default:
      return 0;
  }
}

constexpr bool is_rgb(PixelFormat format) { return rgb_pixel_bytes(format) != 0; }

constexpr PlaneLayout plane_layout(PixelFormat format, Size size) {
  if (size.empty()) return {};
  const uint64_t width = size.width;
  const uint32_t height = size.height;
  const ChromaShift shift = chroma_shift(format);
  const uint64_t chroma_width = (width + shift.x) >> shift.x;
  const uint32_t chroma_rows = (height + shift.y) >> shift.y;
  const Plane luma{0, width, height};

  if (is_rgb(format)) return {1, {Plane{0, width * rgb_pixel_bytes(format), height}}};
  if (format == XJPEG_GRAY8) return {1, {luma}};
  if (format == XJPEG_YUYV) return {1, {Plane{0, 4 * chroma_width, height}}};
  if (is_semi_planar(format)) return {2, {luma, Plane{luma.end(), 2 * chroma_width, chroma_rows}}};
  if (!is_planar(format)) return {};
  const Plane u{luma.end(), chroma_width, chroma_rows};
  return {3, {luma, u, Plane{u.end(), chroma_width, chroma_rows}}};
}

// Size of a buffer for a picture; 0 for an unassigned format code or an empty picture.
constexpr uint64_t buffer_bytes(PixelFormat format, Size size) {
  return plane_layout(format, size).bytes();
}

}  // namespace xjpeg
