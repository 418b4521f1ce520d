// The natives that decode a rectangle from a region decoder.
#include "bindings/jni/native_buffer.h"
#include "bindings/jni/pixel_ops.h"
#include "bindings/jni/region_decode.h"
#include "bindings/jni/request.h"
#include "pixel/format.h"
#include "xjpeg/region.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// For the two bitmap natives, which thereby tell a bad handle, a null bitmap or a failed lock from
// the 0 of a failed decode. The buffer natives return 0 for all of these.
constexpr jint kBadArgument = -1;

// The rectangle's size is also the output's size in pixels: the buffer checks use it as it is,
// without dividing by the sample.
struct Tile {
  Rect rect;
  int color_mode;
  int sample;
};

using DecodeTileFn = jint(DecInfo& info, const JavaPixels& out, const Tile& tile);

// For a rectangle that begins inside the image. Every colour mode but the two RGB ones means I420.
jint decode_plain(DecInfo& info, const JavaPixels& out, const Tile& tile) {
  const PixelFormat named = color_mode_format(tile.color_mode);
  const PixelFormat format = is_rgb(named) ? named : XJPEG_I420;
  if (!out.holds(format, tile.rect.size())) return 0;
  return decode_region(info, out.data(), tile.rect, format, tile.sample);
}

// For a rectangle that lies anywhere.
jint decode_clipped(DecInfo& info, const JavaPixels& out, const Tile& tile) {
  if (!out.holds(color_mode_format(tile.color_mode), tile.rect.size())) return 0;
  return DoDecodeRegionEx(out.data(), &info, tile.rect.x, tile.rect.y, tile.rect.width,
                          tile.rect.height, tile.color_mode, tile.sample);
}

jint decode_to_bitmap(JNIEnv* env, jobject bitmap, jint handle, const Tile& tile,
                      DecodeTileFn decode) {
  // The lease is declared before the locked bitmap and so outlives it: locals are destroyed in
  // reverse order, and the record stays leased for as long as the pixels are in use.
  const RequestLease request(handle, kRegionHandle);
  if (!request || !bitmap) return kBadArgument;
  const LockedBitmap out(env, bitmap,
                         {"AndroidBitamp_lockPixels() failed ! error = %d\n", kRegionTag});
  return out ? decode(*request, out, tile) : kBadArgument;
}

// Hands out the tile as it is decoded, or an RGBA tile converted to I420.
jint decode_to_native_buffer(JNIEnv* env, const char* name, jintArray address_out, jint handle,
                             const Tile& tile, bool convert_to_i420) {
  const RequestLease request(handle, kRegionHandle);
  if (!request || !address_out) return 0;
  const AddressArray addresses(env, address_out, name, kRegionTag);
  if (!addresses) return 0;

  const Size size = tile.rect.size();
  NativeBuffer decoded(color_mode_format(tile.color_mode), size);
  if (!decode_clipped(*request, decoded, tile)) return 0;
  if (!convert_to_i420) {
    addresses[0] = decoded.hand_out();
    return 1;
  }
  // The converter reads RGBA, so convert_to_i420 may be set only for a tile in kColorRgba. Only
  // the I420 buffer is handed out here; the RGBA one stays with its local variable.
  NativeBuffer i420(buffer_bytes(XJPEG_I420, size));
  if (!i420) return 0;
  argb88882Yuv420p(i420.data(), decoded.data(), size.width, size.height);
  addresses[0] = i420.hand_out();
  return 1;
}

}  // namespace

// The corner must lie inside the image, as decode_plain requires. For other rectangles there is
// nativeDoDecodeRegionEx.
XJPEG_API jint XJPEG_REGION_NATIVE(nativeDoDecodeRegion)(JNIEnv* env, jclass, jobject bitmap,
                                                         jint handle, jint x, jint y, jint w,
                                                         jint h, jint color_mode, jint sample) {
  return decode_to_bitmap(env, bitmap, handle, {{x, y, w, h}, color_mode, sample}, decode_plain);
}

XJPEG_API jint XJPEG_REGION_NATIVE(nativeDoDecodeRegionEx)(JNIEnv* env, jclass, jobject bitmap,
                                                           jint handle, jint x, jint y, jint w,
                                                           jint h, jint color_mode, jint sample) {
  return decode_to_bitmap(env, bitmap, handle, {{x, y, w, h}, color_mode, sample}, decode_clipped);
}

XJPEG_API jint XJPEG_REGION_NATIVE(nativeDoDecodeRegionToBuffer)(JNIEnv* env, jclass,
                                                                 jobject buffer, jint handle,
                                                                 jint x, jint y, jint w, jint h,
                                                                 jint color_mode, jint sample) {
  const RequestLease request(handle, kRegionHandle);
  if (!request || !buffer) return 0;
  const DirectBuffer out(
      env, buffer,
      {"nativeDoDecodeRegionToBuffer : GetDirectBufferAddress() failed ! error=%d", kRegionTag});
  if (!out) return 0;
  // A decoder that took over a band decode may have no map. This native alone makes up for that.
  if (!request->region_map_cell) TOVEKDORV_ScanHuffmanInfo(request.get());
  return decode_plain(*request, out, {{x, y, w, h}, color_mode, sample});
}

// The buffer behind the address is in the format that color_mode names, so the caller has to
// remember the mode to read it.
XJPEG_API jint XJPEG_REGION_NATIVE(nativeDoDecodeRegionExToNativeBuffer)(
    JNIEnv* env, jclass, jintArray address_out, jint handle, jint x, jint y, jint w, jint h,
    jint color_mode, jint sample) {
  return decode_to_native_buffer(env, "nativeDoDecodeRegionExToNativeBuffer", address_out, handle,
                                 {{x, y, w, h}, color_mode, sample}, /*convert_to_i420=*/false);
}

XJPEG_API jint XJPEG_REGION_NATIVE(nativeDoDecodeRegionToNativeBuffer)(JNIEnv* env, jclass,
                                                                       jintArray address_out,
                                                                       jint handle, jint x, jint y,
                                                                       jint w, jint h, jint to_yuv,
                                                                       jint sample) {
  // The tile is decoded as RGBA whatever to_yuv says; any value but 0 adds the conversion to I420.
  return decode_to_native_buffer(env, "nativeDoDecodeRegionToNativeBuffer", address_out, handle,
                                 {{x, y, w, h}, kColorRgba, sample}, to_yuv != 0);
}
