// Decoding on one thread, whole and by region, against libjpeg-turbo.
#include <algorithm>
#include <string>

#include "decode_peers.h"
#include "support/heap.h"

namespace xjpeg::bench {
namespace {

using FileOf = Bytes (*)(const Photo&);

// Each call opens a record of its own, so a race over this function times the opening as well as
// the decode. The temporary pointer keeps the record alive until the decode has returned. The
// caller must make the buffer large enough for the size.
bool decode(const Bytes& jpeg, PixelFormat format, DecOption option, Size size, Bytes& out) {
  return TOVEKDORV_DecodeJPEG(open_record(jpeg, format, option).get(), out.data(), size.width,
                              size.height);
}

// Returns the body of a case. The captures are copies, because the body runs long after this call
// has returned.
Case::PerPhoto to_rgba(FileOf file_of, int denominator, Rotation rotation = XJPEG_ROTATE_0) {
  return [=](const Photo& photo, Race& race) {
    const Bytes jpeg = file_of(photo);
    const Size size = reduced(photo, denominator);
    // A quarter turn swaps the sides, so 4000x3000 comes out as 3000x4000. The number of pixels
    // stays the same, which is why one buffer, sized before the turn, serves both sides of the
    // race.
    const Size turned = rotation & XJPEG_ROTATE_90 ? size.transposed() : size;
    Bytes out(buffer_bytes(XJPEG_RGBA8888, size));
    // The peer is given no rotation, so the turned row compares our turned decode with a plain
    // one.
    race.run([&] { return decode(jpeg, XJPEG_RGBA8888, rotation, turned, out); }, "TurboJPEG",
             [&] { return turbo_rgba(jpeg, size, out); });
  };
}

Case::PerPhoto to_format(PixelFormat format, const char* peer_name,
                         bool (*peer)(const Bytes&, Bytes&)) {
  return [=](const Photo& photo, Race& race) {
    // Our buffer is sized for the format under test, while the peer's is as large as the RGBA
    // pixels, whichever format it writes.
    Bytes ours(buffer_bytes(format, reduced(photo, 1)));
    Bytes theirs(photo.rgba().pixels.size());
    race.run([&] { return decode(photo.jpeg(), format, 0, reduced(photo, 1), ours); }, peer_name,
             [&] { return peer(photo.jpeg(), theirs); });
  };
}

void fit_into_screen(const Photo& photo, Race& race) {
  const Size screen{1920, 1080};
  // One side is enough: a picture fitted into the screen touches it in at least one direction, so
  // a reduced picture that reaches either side is no smaller than the fitted one.
  const auto covers = [&](Size size) {
    return size.width >= screen.width || size.height >= screen.height;
  };
  // Looks for the strongest reduction that still covers the screen. For 4000x3000, 1/8 gives
  // 500x375 and 1/4 gives 1000x750, both too small, so 1/2 with 2000x1500 is taken. A photo
  // smaller than the screen ends at 1.
  int denominator = 8;
  while (denominator > 1 && !covers(reduced(photo, denominator))) denominator /= 2;
  const Size larger = reduced(photo, denominator);
  Bytes ours(buffer_bytes(XJPEG_RGBA8888, screen));
  Bytes theirs(buffer_bytes(XJPEG_RGBA8888, larger));
  std::string peer = "TurboJPEG 1/";  // appended, since GCC 12 for armv7 misreads "..." + string
  peer += std::to_string(denominator);
  race.run([&] { return decode(photo.jpeg(), XJPEG_RGBA8888, 0, screen, ours); }, peer,
           [&] { return turbo_rgba(photo.jpeg(), larger, theirs); });
}

Case::PerPhoto centre_tile(FileOf file_of) {
  return [=](const Photo& photo, Race& race) {
    // A photo with a side under 512 gets a smaller square: 400x300 gives a tile of 300 at (50, 0).
    // From 4000x3000 the tile of 512 starts at (1744, 1244).
    const int side = std::min({512, photo.width(), photo.height()});
    const Rect tile{(photo.width() - side) / 2, (photo.height() - side) / 2, side, side};
    const Bytes jpeg = file_of(photo);
    // The record is opened and scanned once, before the race, so our time is that of a tile from a
    // prepared file. The peer starts from the JPEG bytes in each call. The cost of the scan has
    // its own row, from build_map.
    const DecInfoPtr record = open_record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    TOVEKDORV_ScanHuffmanInfo(record.get());
    Bytes ours(buffer_bytes(XJPEG_RGBA8888, tile.size()));
    Bytes theirs;
    race.run(
        [&] {
          return TOVEKDORV_DecodeRegion(record.get(), ours.data(), photo.width(), photo.height(),
                                        tile.x, tile.y, side, side, 1);
        },
        "crop and skip", [&] { return turbo_crop_and_skip(jpeg, tile, theirs); });
    // Our side uses the record in each round, so it may be destroyed only after the race.
    TOVEKDORV_DestroyJpegInfo(record.get());
  };
}

void build_map(const Photo& photo, Race& race) {
  Bytes out(photo.rgba().pixels.size());
  // Opening, scanning and destroying are all timed here. The peer decodes the whole picture, as a
  // yardstick for the cost of a map.
  race.run(
      [&] {
        const DecInfoPtr record =
            open_record(photo.jpeg(), XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
        return TOVEKDORV_ScanHuffmanInfo(record.get()) && TOVEKDORV_DestroyJpegInfo(record.get());
      },
      "TurboJPEG 1/1", [&] { return turbo_rgba(photo.jpeg(), reduced(photo, 1), out); });
}

// Must be called after the race, whose results it reads. Four characters are kept of the number:
// 0.03 seconds for 4000x3000 give "2.50".
std::string per_pixel(const Race& race, int width, int height) {
  const double pixels = double{1} * width * height;
  // Our time stays 0 when instructions are counted, and that chooses the unit.
  return race.our_seconds > 0
             ? std::to_string(1e9 * race.our_seconds / pixels).substr(0, 4) + " ns per pixel"
             : std::to_string(race.our_count.instructions / pixels).substr(0, 4) +
                   " instructions per pixel";
}

Case::Standalone generated(int width, int height) {
  return [=](Race& race) {
    // The picture is made when the case runs, not when it is registered, so the large ones cost
    // nothing at start-up.
    to_rgba(as_given, 1)(Photo::generate(width, height), race);
    race.note = per_pixel(race, width, height);
  };
}

// A progressive decode replays every scan for each row of blocks, so that it holds one row of
// coefficients where the peer holds them all: neither its work a pixel nor its heap should grow
// with the height of the picture.
Case::Standalone generated_progressive(int width, int height) {
  return [=](Race& race) {
    const Photo photo = Photo::generate(width, height);
    const Bytes jpeg = as_progressive(photo);
    Bytes out(photo.rgba().pixels.size());
    // Unlike in to_rgba, one record serves all the calls, so opening it is not timed.
    const DecInfoPtr record = open_record(jpeg, XJPEG_RGBA8888, 0);
    const Work work = [&] { return TOVEKDORV_DecodeJPEG(record.get(), out.data(), width, height); };
    // The heap is measured apart from the race, which keeps the cost of measuring out of the
    // times.
    const size_t peak = testing::peak_heap_of(*record, work);
    race.run(work, "TurboJPEG", [&] { return turbo_rgba(jpeg, reduced(photo, 1), out); });
    // The shift turns bytes into whole KiB, rounding down.
    race.note =
        per_pixel(race, width, height) + ", peak heap " + std::to_string(peak >> 10) + " KiB";
    TOVEKDORV_DestroyJpegInfo(record.get());
  };
}

// The tile of a generated picture: the peer's work grows with the picture, and ours with the tile.
Case::Standalone tile_of_generated(int width, int height) {
  return [=](Race& race) { centre_tile(as_given)(Photo::generate(width, height), race); };
}

// The heap that a 24-megapixel decode holds beside its input and output.
Case::Standalone memory_of(FileOf file_of, DecOption option) {
  return [=](Race& race) {
    const Photo photo = Photo::generate(6000, 4000);
    const Bytes jpeg = file_of(photo);
    Bytes out(photo.rgba().pixels.size());
    const DecInfoPtr record = open_record(jpeg, XJPEG_RGBA8888, option);
    const Work work = [&] {
      return TOVEKDORV_DecodeJPEG(record.get(), out.data(), photo.width(), photo.height());
    };
    const size_t peak = testing::peak_heap_of(*record, work);
    // There is no peer, but the race must still run, since a case that never runs it is left out
    // of the table.
    race.run(work);
    race.note = "peak heap " + std::to_string(peak >> 10) + " KiB";
    TOVEKDORV_DestroyJpegInfo(record.get());
  };
}

// Constructing these registers copies of them in Case::all(), in this order. The type of the
// second value picks the constructor, and so whether the case takes a photo or makes its own
// input. A name is also passed as --case to the run under qemu, so each row needs its own. The
// megapixels in the names are rounded: 1152x864 is 995,328 pixels.
const Case kCases[] = {
    {"decode to RGBA", to_rgba(as_given, 1)},
    {"decode to RGBA, restart markers", to_rgba(with_restarts, 1)},
    {"decode to RGB565", to_format(XJPEG_RGB565, "libjpeg RGB565", turbo_rgb565)},
    {"decode to NV21", to_format(XJPEG_NV21, "YUV planes", turbo_yuv_planes)},
    {"decode turned by 90 degrees", to_rgba(as_given, 1, XJPEG_ROTATE_90)},
    {"decode progressive", to_rgba(as_progressive, 1)},
    {"decode at 1/2", to_rgba(as_given, 2)},
    {"decode at 1/4", to_rgba(as_given, 4)},
    {"decode at 1/8", to_rgba(as_given, 8)},
    {"decode at 1/8, restart markers", to_rgba(with_restarts, 8)},
    {"decode to fit 1920x1080", Case::PerPhoto(fit_into_screen)},
    {"region map", Case::PerPhoto(build_map)},
    {"region 512x512", centre_tile(as_given)},
    {"region 512x512, progressive", centre_tile(as_progressive)},
    {"size 160x120", generated(160, 120)},
    {"size 1 megapixel", generated(1152, 864)},
    {"size 12 megapixels", generated(4000, 3000)},
    {"size 48 megapixels", generated(8000, 6000)},
    {"size 3 megapixels, progressive", generated_progressive(2048, 1536)},
    {"size 12 megapixels, progressive", generated_progressive(4000, 3000)},
    {"size 18 megapixels, progressive", generated_progressive(5184, 3456)},
    {"size 48 megapixels, progressive", generated_progressive(8000, 6000)},
    {"region 512x512 of 4 megapixels", tile_of_generated(2304, 1728)},
    {"region 512x512 of 22 megapixels", tile_of_generated(5760, 3840)},
    {"region 512x512 of 48 megapixels", tile_of_generated(8000, 6000)},
    {"memory, 24 megapixels", memory_of(as_given, 0)},
    {"memory, 24 megapixels, progressive", memory_of(as_progressive, 0)},
    {"memory, 24 megapixels, with a region map", memory_of(as_given, XJPEG_OPTION_REGION_MAP)},
    {"memory, 24 megapixels, progressive with a map",
     memory_of(as_progressive, XJPEG_OPTION_REGION_MAP)},
};

}  // namespace
}  // namespace xjpeg::bench
