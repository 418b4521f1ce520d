// Encoding at quality 90 into a buffer that is large enough, against TurboJPEG's 4:2:0 with the
// accurate DCT on one thread.
#include <turbojpeg.h>

#include <cstdlib>

#include "bench.h"
#include "pixel/format.h"
#include "xjpeg/encode.h"

namespace xjpeg::bench {
namespace {

constexpr int kQuality = 90;

// Holds one compressor and one output buffer that each call overwrites. It keeps only a reference
// to the photo, which must outlive it.
class TurboEncoder {
 public:
  explicit TurboEncoder(const Photo& photo)
      : photo_(photo), jpeg_(tjBufSize(photo.width(), photo.height(), TJSAMP_420)) {}
  TurboEncoder(const TurboEncoder&) = delete;
  ~TurboEncoder() { tjDestroy(handle_); }

  bool from_rgba(int flags) {
    return tjCompress2(handle_, photo_.rgba().pixels.data(), photo_.width(), 0, photo_.height(),
                       TJPF_RGBA, &out_, &size_, TJSAMP_420, kQuality, kFlags | flags) == 0;
  }
  bool from_i420(const Bytes& planes) {
    return tjCompressFromYUV(handle_, planes.data(), photo_.width(), 1, photo_.height(), TJSAMP_420,
                             &out_, &size_, kQuality, kFlags) == 0;
  }
  Bytes i420() {
    Bytes planes(tjBufSizeYUV2(photo_.width(), 1, photo_.height(), TJSAMP_420));
    tjEncodeYUV3(handle_, photo_.rgba().pixels.data(), photo_.width(), 0, photo_.height(),
                 TJPF_RGBA, planes.data(), 1, TJSAMP_420, 0);
    return planes;
  }

 private:
  // With TJFLAG_NOREALLOC the library never grows the output, so jpeg_ needs the worst-case size
  // that tjBufSize gives for the same subsampling.
  static constexpr int kFlags = TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC;

  const Photo& photo_;
  tjhandle handle_ = tjInitCompress();
  Bytes jpeg_;
  // Declared after jpeg_, because members are initialised in the order of declaration and this one
  // points into that buffer.
  unsigned char* out_ = jpeg_.data();
  unsigned long size_ = 0;
};

class OurEncoder {
 public:
  // A 4000x3000 photo gets 24,004,096 bytes; for a 1x1 photo the fixed part is nearly all of the
  // 4098.
  OurEncoder(const Photo& photo, PixelFormat format, const Bytes& pixels)
      : capacity_(2 * photo.width() * photo.height() + 4096) {
    raw.width = photo.width();
    raw.height = photo.height();
    raw.format = format;
    // The record only borrows the pixels, so the vector passed in must outlive this object.
    raw.pixels = const_cast<uint8_t*>(pixels.data());
  }
  OurEncoder(const OurEncoder&) = delete;
  ~OurEncoder() { std::free(jpeg_); }

  bool on_one_thread() { return run(TOVEKDORV_EncodeJpegToBuffer); }
  bool in_strips() { return run(TOVEKDORV_PEncodeJpegToBuffer); }

  RawInfo raw{};

 private:
  template <class Encode>
  bool run(Encode encode) {
    // Set afresh for each call, since the encoder receives its address and may change it.
    int32_t size = capacity_;
    return encode(&raw, &jpeg_, &size, kQuality);
  }

  int32_t capacity_;
  uint8_t* jpeg_ = static_cast<uint8_t*>(std::malloc(capacity_));
};

// TurboJPEG pads the rows and columns of its Y plane to an even number.
Bytes to_nv21(const Bytes& i420, Size size) {
  // Rounds odd sides up, 4001 to 4002, so that the offsets match the padded planes that TurboJPEG
  // wrote.
  const PlaneLayout from =
      plane_layout(XJPEG_I420, {(size.width + 1) & ~1, (size.height + 1) & ~1});
  Bytes nv21;
  // Copies size.width bytes of each row and stops at size.height, which drops the padding column
  // and row.
  for (int y = 0; y < size.height; ++y) {
    const auto row = i420.begin() + y * from.planes[0].stride;
    nv21.insert(nv21.end(), row, row + size.width);
  }
  // Walks both chroma planes in step and ends with V, the last plane, so i420 must stop where V
  // does. With U at 8 and V at 10 in 12 bytes, it appends bytes 10, 8, 11, 9.
  for (size_t u = from.planes[1].offset, v = from.planes[2].offset; v < i420.size(); ++u, ++v) {
    nv21.insert(nv21.end(), {i420[v], i420[u]});
  }
  return nv21;
}

Case::PerPhoto from_rgba(bool (OurEncoder::*encode)(), bool progressive = false) {
  return [=](const Photo& photo, Race& race) {
    // Both encoders and their buffers are made before the race, so neither side is timed for
    // allocating them.
    OurEncoder ours(photo, XJPEG_RGBA8888, photo.rgba().pixels);
    ours.raw.progressive = progressive;
    TurboEncoder peer(photo);
    race.run([&] { return (ours.*encode)(); }, "TurboJPEG",
             [&] { return peer.from_rgba(progressive ? TJFLAG_PROGRESSIVE : 0); });
  };
}

const Case kRgba("encode RGBA", from_rgba(&OurEncoder::on_one_thread));

const Case kNv21("encode NV21", [](const Photo& photo, Race& race) {
  TurboEncoder peer(photo);
  // Our NV21 is rearranged from the peer's own I420, so both sides start from the same samples,
  // and neither conversion is timed.
  const Bytes i420 = peer.i420();
  const Bytes nv21 = to_nv21(i420, {photo.width(), photo.height()});
  OurEncoder ours(photo, XJPEG_NV21, nv21);
  race.run([&] { return ours.on_one_thread(); }, "TurboJPEG from I420",
           [&] { return peer.from_i420(i420); });
});

const Case kStrips("encode RGBA in strips", from_rgba(&OurEncoder::in_strips));

const Case kProgressive("encode RGBA, progressive", from_rgba(&OurEncoder::on_one_thread, true));

}  // namespace
}  // namespace xjpeg::bench
