// The resizers' kernels against their portable twins.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "kernels/resize/gathered_means.h"
#include "kernels/resize/pixel_means.h"
#include "kernels/resize/quarter_halves.h"
#include "kernels/twins.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

using PixelMeans = HalvePixelWordsFn;

// An output pixel takes two 4-byte pixels from each row, hence 8 input bytes for 4 output bytes.
// All three buffers are exact, so a step beyond them leaves the buffer.
Bytes halve(PixelMeans* kernel, const Bytes& upper, const Bytes& lower, int alpha) {
  const auto count = static_cast<uint32_t>(upper.size() / 8);
  const GuardedBuffer above(upper), below(lower), out(4 * count);
  kernel(above.data(), below.data(), out.data(), count, alpha);
  return out.bytes();
}

// Each byte is the mean of its square rounded down, and the alpha byte is set whatever the means.
TEST(ResizeKernels, PixelMeansRoundDownAndStayInsideTheirRows) {
  // The four sums are 5, 8, 13 and 271, which give 1, 2, 3 and 67. The last is 67.75 before
  // truncation, so rounding to nearest would show as 68. The alpha index then replaces one of the
  // four with 255.
  const Bytes upper = {1, 2, 3, 4, 2, 2, 3, 8}, lower = {1, 2, 3, 4, 1, 2, 4, 255};
  EXPECT_EQ(halve(portable::halve_pixel_words, upper, lower, 3), (Bytes{1, 2, 3, 255}));
  EXPECT_EQ(halve(portable::halve_pixel_words, upper, lower, 0), (Bytes{255, 2, 3, 67}));

  const auto pairs = twins<PixelMeans>({
      {"chosen", halve_pixel_words, portable::halve_pixel_words},
#ifdef XJPEG_KERNELS_NEON
      {"NEON", neon::halve_pixel_words, portable::halve_pixel_words},
#endif
#ifdef XJPEG_KERNELS_X86
      {"AVX2", avx2::halve_pixel_words, portable::halve_pixel_words, has_avx2()},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  // Counts up to 37 cover rows shorter than a vector and many remainders after whole ones.
  for (uint32_t count = 1; count <= 37; ++count) {
    const Bytes above = make_noise(8 * count, count), below = make_noise(8 * count, count + 100);
    for (const auto& pair : pairs) {
      for (int alpha = 0; alpha < 4; ++alpha) {
        EXPECT_EQ(halve(pair.vector, above, below, alpha), halve(pair.twin, above, below, alpha))
            << pair.name << ' ' << count << ' ' << alpha;
      }
    }
  }
}

// The overload for quarters, chosen by the type of the kernel. Here the samples have 1, 2 or 4
// bytes, and count is in output samples, each made of two from either row.
Bytes halve(HalveQuartersFn* kernel, const Bytes& upper, const Bytes& lower, size_t sample_bytes) {
  const size_t count = upper.size() / (2 * sample_bytes);
  const GuardedBuffer above(upper), below(lower), out(sample_bytes * count);
  kernel(above.data(), below.data(), out.data(), count, sample_bytes);
  return out.bytes();
}

// Each byte takes the same byte of the next sample, and every quarter loses its two low bits.
TEST(ResizeKernels, QuarterHalvesPairSamplesAndTruncateEachQuarter) {
  const Bytes upper = {255, 7, 255, 1, 12, 200, 3, 255}, lower = {255, 3, 255, 4, 4, 0, 3, 255};
  // With one-byte samples the first square is 255, 7, 255 and 3, whose quarters 63 + 1 + 63 + 0
  // make 127, where the true mean is 130.
  EXPECT_EQ(halve(portable::halve_quarters, upper, lower, 1), (Bytes{127, 127, 54, 126}));
  // With two-byte samples, byte 1 pairs with byte 3: 7, 1, 3 and 4 give 1 + 0 + 0 + 1 = 2.
  EXPECT_EQ(halve(portable::halve_quarters, upper, lower, 2), (Bytes{252, 2, 4, 176}));
  // With four-byte samples, byte 0 pairs with byte 4: 255, 12, 255 and 4 give 63 + 3 + 63 + 1 =
  // 130.
  EXPECT_EQ(halve(portable::halve_quarters, upper, lower, 4), (Bytes{130, 51, 126, 127}));

  const auto pairs = twins<HalveQuartersFn>({
      {"chosen", halve_quarters, portable::halve_quarters},
#ifdef XJPEG_KERNELS_X86
      {"AVX2", avx2::halve_quarters, portable::halve_quarters, has_avx2()},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  // Rows shorter than a vector, and rows of whole vectors with every remainder.
  for (size_t bytes = 1; bytes <= 100; ++bytes) {
    for (const size_t sample_bytes : {1, 2, 4}) {
      // The length counts output bytes, which must hold whole samples.
      if (bytes % sample_bytes != 0) continue;
      const Bytes above = make_noise(2 * bytes, bytes), below = make_noise(2 * bytes, bytes + 100);
      for (const auto& pair : pairs) {
        EXPECT_EQ(halve(pair.vector, above, below, sample_bytes),
                  halve(pair.twin, above, below, sample_bytes))
            << pair.name << ' ' << bytes << ' ' << sample_bytes;
      }
    }
  }
}

// Groups that read from every offset of short rows, with indices from noise, and write in turn.
std::vector<GatherGroup> noisy_groups(size_t row_bytes) {
  // Each group uses 32 bytes of noise, half for its first indices and half for its second. The row
  // must have at least kReach bytes, since the subtraction is unsigned and would wrap.
  const Bytes noise = make_noise(2 * GatherGroup::kBytes * (row_bytes - GatherGroup::kReach + 1));
  std::vector<GatherGroup> groups;
  for (size_t source = 0; source + GatherGroup::kReach <= row_bytes; ++source) {
    GatherGroup& group = groups.emplace_back();
    group.source = static_cast<uint32_t>(source);
    // Groups write one after another without gaps or overlaps, so the outputs fill a buffer of
    // kBytes for each group.
    group.output = static_cast<uint32_t>(GatherGroup::kBytes * source);
    for (size_t n = 0; n < GatherGroup::kBytes; ++n) {
      // The remainder keeps the index below kReach, so even the last group, which starts kReach
      // bytes before the end, stays in the row.
      group.first[n] = noise[2 * GatherGroup::kBytes * source + n] % GatherGroup::kReach;
      group.second[n] =
          noise[2 * GatherGroup::kBytes * source + GatherGroup::kBytes + n] % GatherGroup::kReach;
    }
  }
  return groups;
}

// A sum of quarters in the shape of a mean of pixel bytes, to be listed with them; it has no alpha.
template <auto kKernel>
void sum_quarters_as(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                     size_t count, int, uint8_t* out) {
  // The unnamed parameter is the alpha index, dropped here so that sums and means share one
  // signature.
  kKernel(upper, lower, groups, count, out);
}

Bytes gather(MeanPixelBytesFn* kernel, const Bytes& upper, const Bytes& lower, int alpha) {
  const std::vector<GatherGroup> groups = noisy_groups(upper.size());
  // Sized by the number of groups, which follows from the row length: one for each possible
  // offset.
  const GuardedBuffer above(upper), below(lower), out(GatherGroup::kBytes * groups.size());
  kernel(above.data(), below.data(), groups.data(), groups.size(), alpha, out.data());
  return out.bytes();
}

// The indices count from the group's source offset. Quarters lose what the mean of the sum keeps.
TEST(ResizeKernels, GatheredMeansTakeTheirBytesAndRoundDown) {
  // The group starts at byte 1 and writes at 0. Its first indices count up from 0 and its second
  // ones all name the last byte it can reach.
  GatherGroup group{1, 0, {}, {}};
  std::iota(group.first.begin(), group.first.end(), 0);
  group.second.fill(GatherGroup::kReach - 1);
  Bytes above(GatherGroup::kReach + 1), below(above.size(), 3);
  // One byte longer than a group reaches, so that byte 0 lies outside. A kernel that ignored the
  // source offset would pick up its 255.
  above[0] = 255;  // before the group's bytes
  for (size_t n = 1; n < above.size(); ++n) above[n] = static_cast<uint8_t>(4 * n - 1);
  above.back() = 200;
  const GuardedBuffer upper(above), lower(below), out(GatherGroup::kBytes);
  // Of 4n + 3, 200, 3 and 3.
  portable::sum_quarters(upper.data(), lower.data(), &group, 1, out.data());
  // For output n the quarters are n, 50, 0 and 0, hence 50 + n.
  EXPECT_EQ(out.bytes(), (Bytes{50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65}));
  portable::mean_pixel_bytes(upper.data(), lower.data(), &group, 1, 2, out.data());
  // The whole sum is 4n + 209, and a quarter of it rounds down to 52 + n. Alpha index 2 sets bytes
  // 2, 6, 10 and 14 to 255.
  EXPECT_EQ(out.bytes(),
            (Bytes{52, 53, 255, 55, 56, 57, 255, 59, 60, 61, 255, 63, 64, 65, 255, 67}));

  const auto pairs = twins<MeanPixelBytesFn>({
      {"chosen sums", sum_quarters_as<sum_quarters>, sum_quarters_as<portable::sum_quarters>},
      {"chosen means", mean_pixel_bytes, portable::mean_pixel_bytes},
#ifdef XJPEG_KERNELS_NEON
      {"NEON sums", sum_quarters_as<neon::sum_quarters>, sum_quarters_as<portable::sum_quarters>},
      {"NEON means", neon::mean_pixel_bytes, portable::mean_pixel_bytes},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  const Bytes above_noise = make_noise(70, 7), below_noise = make_noise(70, 8);
  for (const auto& pair : pairs) {
    // The sums ignore alpha and merely repeat their comparison.
    for (int alpha = 0; alpha < 4; ++alpha) {
      EXPECT_EQ(gather(pair.vector, above_noise, below_noise, alpha),
                gather(pair.twin, above_noise, below_noise, alpha))
          << pair.name << ' ' << alpha;
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
