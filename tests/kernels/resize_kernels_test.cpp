// The resizers' kernels against their portable twins.
#include <gtest/gtest.h>

#include "kernels/resize/pixel_means.h"
#include "kernels/twins.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

using PixelMeans = decltype(halve_pixel_words);

Bytes halve(PixelMeans* kernel, const Bytes& upper, const Bytes& lower, uint32_t opaque) {
  const auto count = static_cast<uint32_t>(upper.size() / 8);
  const GuardedBuffer above(upper), below(lower), out(4 * count);
  kernel(above.data(), below.data(), out.data(), count, opaque);
  return out.bytes();
}

// Each byte is the mean of its square rounded down, and the opaque byte is set whatever the means.
TEST(ResizeKernels, PixelMeansRoundDownAndStayInsideTheirRows) {
  const Bytes upper = {1, 2, 3, 4, 2, 2, 3, 8}, lower = {1, 2, 3, 4, 1, 2, 4, 255};
  EXPECT_EQ(halve(portable::halve_pixel_words, upper, lower, 0xFF000000), (Bytes{1, 2, 3, 255}));
  EXPECT_EQ(halve(portable::halve_pixel_words, upper, lower, 0xFF), (Bytes{255, 2, 3, 67}));

  const auto pairs = twins<PixelMeans>({
      {"chosen", halve_pixel_words, portable::halve_pixel_words},
#ifdef XJPEG_KERNELS_NEON
      {"NEON", neon::halve_pixel_words, portable::halve_pixel_words},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  for (uint32_t count = 1; count <= 37; ++count) {
    const Bytes above = make_noise(8 * count, count), below = make_noise(8 * count, count + 100);
    for (const auto& pair : pairs) {
      for (const uint32_t opaque : {0xFF000000u, 0xFFu}) {
        EXPECT_EQ(halve(pair.vector, above, below, opaque), halve(pair.twin, above, below, opaque))
            << pair.name << ' ' << count << ' ' << opaque;
      }
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
