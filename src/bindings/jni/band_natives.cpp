// The natives that decode the next band of a picture. A size or a mode that is refused before the
// decoder runs leaves the handle alive; tiles beyond the picture do not.
#include <algorithm>

#include "bindings/jni/band_request.h"
#include "bindings/jni/native_buffer.h"
#include "bindings/jni/pixel_ops.h"
#include "decoder/control/bands/band_buffer.h"

using namespace xjpeg;
using namespace xjpeg::jni;

namespace {

// Shared by the two natives that decode a band into a bitmap.
constexpr Complaint kBandLockFailed{
    "DecodeJPEGFromFileIter : AndroidBitmap_lockPixels() failed ! error=%d"};
constexpr char kTilesName[] = "DecodeJPEGFromFileIter4KVRToNativeBufferArray";
constexpr int kTopSegment = 1;
constexpr int kBandsWithMap = XJPEG_ITER_BANDS | XJPEG_ITER_BUILD_MAP;

// A bitmap band and a tile have a margin of one pixel on either side.
constexpr int kBothMargins = 2;

// `rows` counts the rows of one band without its margins. Natives that take no segment leave it at
// the top one.
struct Band {
  Size picture;
  int mode;
  int rows;
  int segment = kTopSegment;

  // An exact match and not a test of bits: any other mode, even one with further bits set, counts
  // as output into a buffer for the full picture.
  bool has_own_buffer() const { return mode == XJPEG_ITER_BANDS || mode == kBandsWithMap; }
};

// ---- Plain bands ----

// The rows that the output needs for this call, and the number by which the log tells why.
struct NeededRows {
  // Starts at 1 because the number is printed as it stands in the error log.
  enum Reason { kLastBand = 1, kWholeBand, kFullHeight };

  int rows;
  Reason reason;
};

NeededRows needed_rows(DecInfo& info, const Band& band) {
  // Without a band buffer of its own, the output has to take the whole picture.
  if (!band.has_own_buffer()) return {band.picture.height, NeededRows::kFullHeight};
  const auto done = static_cast<int32_t>(TOVEKDORV_GetCurOutputRow(&info));
  const int remaining = std::max(band.picture.height, 0) - done;
  // The last band may be short. With a height of 1000 and bands of 64 rows, 960 finished rows
  // leave 40, so a buffer of 40 rows will do; before that, all 64 are needed.
  if (remaining < band.rows) return {remaining, NeededRows::kLastBand};
  return {band.rows, NeededRows::kWholeBand};
}

jint decode_plain(BandRequest& request, const JavaPixels& out, int capacity_rows, const Band& band,
                  const char* name) {
  // Missing pixels end the whole decode, whereas the refusals below return 0 without settling, so
  // the caller may come back with the same handle and a better buffer.
  if (!out) return request.fail();
  const NeededRows needed = needed_rows(*request, band);
  if (capacity_rows < needed.rows) {
    log_error(kFactoryTag, "%s Iteration Buffer Height is error #%d : %d %d", name, needed.reason,
              needed.rows, capacity_rows);
    return 0;
  }
  // Java's height need not be the prepared one, so it cannot be trusted to end the last band. The
  // decoder is told the height that was checked, unless it needs Java's to find further planes.
  const PixelFormat format = request->out_format;
  Size size = band.picture;
  // In the last band of the example above, a single-plane format is reported to the decoder as 40
  // rows high and not as 1000.
  if (plane_layout(format, size).count == 1) size.height = needed.rows;
  // The row check alone does not prove that the memory suffices, since a row may be narrower than
  // the picture. The byte count depends on whether the output is one band or the full picture.
  const uint64_t bytes = band.has_own_buffer() ? plain_band_bytes(format, size, band.rows)
                                               : buffer_bytes(format, size);
  if (!out.holds(format, size.width, bytes)) return 0;
  // Any status but XJPEG_ITER_AGAIN gives up the handle here, unless it belongs to a region
  // decoder.
  return request.settle(TOVEKDORV_DecodeJPEGIter(request.get(), out.data(), size.width, size.height,
                                                 band.mode, band.rows));
}

// ---- Bands with margins ----

jint decode_with_margins(BandRequest& request, const JavaPixels& out, const Band& band) {
  if (!out) return request.fail();
  const auto [width, height] = band.picture;
  if (!band.has_own_buffer()) {
    log_error(kFactoryTag,
              "DecodeJPEGFromFileIter4KVR use FullBuffer is not supported is error #3 : %d %d",
              height, band.rows);
    return 0;
  }
  const PixelFormat format = request->out_format;
  // `rows` leaves the margins out, and margin_band_bytes accounts for them, so callers must not
  // add them beforehand.
  if (!out.holds(format, width, margin_band_bytes(format, width, band.rows))) return 0;
  const IterStatus status = TOVEKDORV_DecodeJPEGMidpIter4KVR(
      request.get(), out.data(), width, height, band.mode, band.segment, band.rows);
  // A finished pass that also built the map skips settle and so keeps the handle alive. Every
  // other final status goes through settle.
  const bool leaves_map = status == XJPEG_ITER_DONE && band.mode == kBandsWithMap;
  return leaves_map ? status : request.settle(status);
}

// ---- Tiles ----

// Each tile takes one column from either neighbour; the first and the last reach the edges.
struct Tiling {
  int width;
  int tile_width;
  int count;

  // True when the last tile would start at or beyond the right edge. For a width of 100 and tiles
  // of 30, four tiles start the last one at 90 and pass; five would start it at 120. The product
  // is taken in 64 bits because both factors come from Java.
  bool overshoots() const { return int64_t{count - 1} * tile_width >= width; }

  // All that follows is for a tiling that does not overshoot.
  bool covers_width() const {
    // The upper bound keeps `tile_width + kBothMargins` from overflowing, here and where the tiles
    // are allocated.
    if (tile_width < 1 || tile_width > INT32_MAX - kBothMargins) return false;
    // The last tile has to reach the right edge within its buffer. For a width of 100 and tiles of
    // 30, four tiles leave 100 - 89 = 11 columns, which fit into 32; three would leave 100 - 59 =
    // 41, which do not.
    return width - left(count - 1) <= tile_width + kBothMargins;
  }
  // `left` is inclusive and `right` exclusive. With tiles of 30, tile 1 runs from 29 to 61, which
  // is 32 columns, and tile 0 from 0 to 31, since it has no left neighbour.
  int left(int tile) const { return std::max(tile * tile_width - 1, 0); }
  int right(int tile) const { return tile == count - 1 ? width : (tile + 1) * tile_width + 1; }
};

// When memory runs out, the tiles cut so far stay Java's and the other addresses are 0.
bool cut_tiles(const DecInfo& info, const uint8_t* band, int rows, const Tiling& tiling,
               std::span<jint> addresses) {
  // Cleared first, so that Java never takes a stale value in the array for the address of a tile.
  std::ranges::fill(addresses, 0);
  const auto pixel_bytes = static_cast<int>(getBytePerPixel(&info));
  for (int i = 0; i < tiling.count; ++i) {
    // Each tile's buffer has the full width with both margins, even for the first and last tiles,
    // which may fill fewer columns.
    NativeBuffer tile(info.out_format, {tiling.tile_width + kBothMargins, rows});
    if (!tile) return false;
    getSubImageBuffer(band, tile.data(), tiling.width, rows, pixel_bytes, tiling.left(i),
                      tiling.right(i), 0, rows);
    // From here on the buffer belongs to Java; the tile's destructor must not free it.
    addresses[i] = tile.hand_out();
  }
  return true;
}

jint decode_tiles(BandRequest& request, const Band& band, int tile_width,
                  std::span<jint> addresses) {
  // The band is decoded into a buffer with four spare rows, of which the tiles take two: a band of
  // 64 rows gets a buffer of 68, and 66 of them are cut.
  constexpr int kWidestMargins = 4;
  const Tiling tiling{band.picture.width, tile_width, static_cast<int>(addresses.size())};
  // Has to come before the overshoot check. With a width of 0 even a single tile would overshoot,
  // and the handle would be given up for a mere bad size.
  if (tiling.width < 1) return 0;
  if (tiling.overshoots()) return request.fail();
  if (!tiling.covers_width() || band.rows < 1 || band.rows > INT32_MAX - kWidestMargins) return 0;

  if (const NativeBuffer out(request->out_format, {tiling.width, band.rows + kWidestMargins});
      out) {
    const jint status = decode_with_margins(request, out, band);
    // Without decoded rows there is nothing to cut. decode_with_margins has already decided about
    // the handle, so its status goes back as it is.
    if (status != XJPEG_ITER_DONE && status != XJPEG_ITER_AGAIN) return status;
    if (cut_tiles(*request, out.data(), band.rows + kBothMargins, tiling, addresses)) return status;
  }
  // Reached when either the band's buffer or one of the tiles could not be allocated.
  log_error(kFactoryTag, "%s : Out of memory", kTilesName);
  return request.fail();
}

}  // namespace

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIter)(JNIEnv* env, jclass, jint handle,
                                                            jobject bitmap, jint width, jint height,
                                                            jint mode, jint rows) {
  BandRequest request(handle);
  if (!request || !bitmap) return 0;
  const LockedBitmap out(env, bitmap, kBandLockFailed);
  // The capacity is the locked bitmap's own height, so Java cannot overstate it.
  return decode_plain(request, out, size_of(out.info()).height, {{width, height}, mode, rows},
                      "DecodeJPEGFromFileIter");
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIterToBuffer)(JNIEnv* env, jclass,
                                                                    jint handle, jobject buffer,
                                                                    jint capacity_rows, jint width,
                                                                    jint height, jint mode,
                                                                    jint rows) {
  BandRequest request(handle);
  if (!request || !buffer) return 0;
  const DirectBuffer out(
      env, buffer, {"DecodeJPEGFromFileIterToBuffer : GetDirectBufferAddress() failed ! error=%d"});
  // Here the capacity is Java's word, so the byte check in decode_plain is what ties it to the
  // real buffer.
  return decode_plain(request, out, capacity_rows, {{width, height}, mode, rows},
                      "DecodeJPEGFromFileIterToBuffer");
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIter4KVR)(JNIEnv* env, jclass, jint handle,
                                                                jobject bitmap, jint width,
                                                                jint height, jint mode) {
  BandRequest request(handle);
  if (!request || !bitmap) return 0;
  const LockedBitmap out(env, bitmap, kBandLockFailed);
  // The bitmap's height sets the size of the band: 66 rows hold a band of 64 and its two margins.
  const int rows = size_of(out.info()).height - kBothMargins;
  return decode_with_margins(request, out, {{width, height}, mode, rows});
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIter4KVRToBuffer)(JNIEnv* env, jclass,
                                                                        jint handle, jobject buffer,
                                                                        jint /*unused*/, jint width,
                                                                        jint height, jint mode,
                                                                        jint rows) {
  BandRequest request(handle);
  if (!request || !buffer) return 0;
  // The temporary buffer lives until the whole call has returned, so the decoder may write to it
  // throughout.
  return decode_with_margins(request, DirectBuffer(env, buffer), {{width, height}, mode, rows});
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIter4KVRToBufferMidpoint)(
    JNIEnv* env, jclass, jint handle, jobject buffer, jint segment, jint /*unused*/, jint width,
    jint height, jint mode, jint rows) {
  BandRequest request(handle);
  if (!request || !buffer) return 0;
  // Only logged: the decode goes on without resume points.
  if (!request->mid_points[0]) log_error(kFactoryTag, "4KVR useMIDPoint is null");
  return decode_with_margins(request, DirectBuffer(env, buffer),
                             {{width, height}, mode, rows, segment});
}

XJPEG_API jint XJPEG_FACTORY_NATIVE(DecodeJPEGFromFileIter4KVRToNativeBufferArray)(
    JNIEnv* env, jclass, jint handle, jint mode, jint width, jint height, jintArray tiles,
    jint tile_width, jint rows, jint segment) {
  BandRequest request(handle);
  if (!request || !tiles) return 0;
  const AddressArray addresses(env, tiles, kTilesName);
  if (!addresses) return 0;
  // A segment of 0 stands for the top one, so Java may leave it unset.
  const Band band{{width, height}, mode, rows, segment ? segment : kTopSegment};
  if (band.has_own_buffer()) return decode_tiles(request, band, tile_width, addresses.span());
  log_error(kFactoryTag, "%s : FullBuffer is not supported", kTilesName);
  return 0;
}
