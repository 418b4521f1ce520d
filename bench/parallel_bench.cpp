// Decoding on several threads, against libjpeg-turbo on one. The chunk-parallel decode is what
// "decode at 1/8" measures.
#include "decode_peers.h"

namespace xjpeg::bench {
namespace {

// To 1/denominator of the picture's size; the peer stops at its next larger scale.
Case::PerPhoto in_parallel(Bytes (*file_of)(const Photo&), int denominator, int peer_denominator) {
  return [=](const Photo& photo, Race& race) {
    const Bytes jpeg = file_of(photo);
    const Size size{photo.width() / denominator, photo.height() / denominator};
    const Size peer_size = reduced(photo, peer_denominator);
    Bytes out(buffer_bytes(XJPEG_RGBA8888, peer_size));
    race.run(
        [&] {
          return TOVEKDORV_PDecodeJPEG(open_record(jpeg).get(), out.data(), size.width, size.height,
                                       1);
        },
        "TurboJPEG 1/" + std::to_string(peer_denominator),
        [&] { return turbo_rgba(jpeg, peer_size, out); });
  };
}

const Case kCases[] = {
    {"parallel decode", in_parallel(as_given, 1, 1)},
    {"parallel decode, restart markers", in_parallel(with_restarts, 1, 1)},
    {"parallel decode at 1/2", in_parallel(as_given, 2, 2)},
    {"parallel decode at 1/2, restart markers", in_parallel(with_restarts, 2, 2)},
    {"parallel decode at 1/3", in_parallel(as_given, 3, 2)},
    {"parallel decode at 1/3, restart markers", in_parallel(with_restarts, 3, 2)},
    {"parallel decode at 1/4", in_parallel(as_given, 4, 4)},
};

}  // namespace
}  // namespace xjpeg::bench
