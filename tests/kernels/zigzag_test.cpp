// The zig-zag reordering of a progressive encode against its portable twin.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/encode/zigzag.h"
#include "kernels/twins.h"
#include "pixel/zigzag.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

TEST(EncodeKernels, ZigzagReorderingEqualsItsTwinAndStaysInItsBlocks) {
  const auto pairs = twins<void(int16_t*, uint32_t)>({
#if defined(XJPEG_KERNELS_NEON)
    {"NEON", to_zigzag, portable_to_zigzag},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  Random random(3);
  constexpr uint32_t kBlocks = 5;
  // One block more than the kernels are told to reorder; it must come back unchanged.
  std::vector<int16_t> natural((kBlocks + 1) * kBlockSize);
  // The full 16-bit range, since reordering must carry any value through intact.
  for (int16_t& value : natural) value = static_cast<int16_t>(random.between(-32768, 32767));
  for (const auto& pair : pairs) {
    std::vector<int16_t> ours = natural, theirs = natural;
    pair.vector(ours.data(), kBlocks);
    pair.twin(theirs.data(), kBlocks);
    EXPECT_EQ(ours, theirs) << pair.name;
    // Ties the result to the order table itself, not just to the twin: in the second block,
    // position 1 must hold the coefficient that the table names for it.
    EXPECT_EQ(ours[kBlockSize + 1], natural[kBlockSize + DORVJ_NATURAL_ORDER[1]]) << pair.name;
    EXPECT_TRUE(std::equal(ours.end() - kBlockSize, ours.end(), natural.end() - kBlockSize))
        << pair.name << " wrote past its blocks";
  }
}

}  // namespace
}  // namespace xjpeg::testing
