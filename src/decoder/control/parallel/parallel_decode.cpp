// Decides whether a decode is worth splitting, and how.
#include "decoder/control/parallel/parallel_decode.h"

#include <algorithm>
#include <bit>

#include "decoder/control/parallel/band_pool.h"
#include "decoder/control/parallel/chunk_decode.h"
#include "decoder/control/parallel/split_decode.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

constexpr Size kSmallestImage{512, 512};
constexpr Size kSmallestOutput{140, 140};
constexpr Size kSmallestHalvedOutput{257, 257};

constexpr int kWorkers = 6;
constexpr int kEighthPassWorkers = 5;
constexpr int kFewestJobs = 4;
constexpr int kLargestBandScale = 4;  // beyond it, passing over the data is nearly all the work

constexpr int kShortBandRows = 32;  // of the frame
constexpr int kTallBandRows = 128;  // of the output

// Rounds down to a power of two: a ratio of 6 gives 4, and one of 0 gives 1.
int32_t power_of_two_within(int32_t ratio, int32_t largest) {
  return static_cast<int32_t>(std::bit_floor<uint32_t>(std::clamp(ratio, 1, largest)));
}

// An enlarged picture is never split. Halving asks for more output than the other sample sizes do:
// 200x200 is enough at 4 but not at 2.
bool is_worth_splitting(Size image, Size size, int32_t sample_size) {
  return image.holds(kSmallestImage) && image.holds(size) &&
         size.holds(sample_size == 2 ? kSmallestHalvedOutput : kSmallestOutput);
}

// In rows of the frame.
int band_height(const Survey& survey, int sample_size, bool eighth_pass) {
  // Without restart markers the height is fixed: at sample size 2, a band takes 256 rows of the
  // frame for 128 of the output, or 32 when there is an eighth pass.
  if (survey.restart_interval == 0) {
    return eighth_pass ? kShortBandRows : kTallBandRows * sample_size;
  }
  if (sample_size > kLargestBandScale) {
    return survey.whole_restart_cycles(divide_up(survey.frame.size.height, 16) / kWorkers);
  }
  const bool reduced = sample_size == 2 || sample_size == 4;
  return survey.whole_restart_cycles(reduced ? kShortBandRows : kTallBandRows * sample_size);
}

PoolPlan plan_pool(const Survey& survey, int sample_size) {
  PoolPlan plan;
  plan.eighth_pass = (sample_size == 2 || sample_size == 4) && survey.restart_interval == 0 &&
                     survey.input_size >= kLargeInputBytes;
  plan.workers = plan.eighth_pass ? kEighthPassWorkers : kWorkers;
  const int height = band_height(survey, sample_size, plan.eighth_pass);
  // At least 1, because the job count below divides by it.
  plan.job_rows = std::max(height / sample_size, 1);
  // The sample size need not be the true scale, so the output's rows bound the jobs as well.
  plan.jobs = std::min((survey.frame.size.height - sample_size) / height,
                       (survey.rows() - 1) / plan.job_rows) +
              plan.eighth_pass;
  return plan;
}

// The pool takes only whole pictures of three components; a crop goes to the other split decoders.
bool suits_pool(const Survey& survey, Size size) {
  return survey.frame.num_components == 3 && !survey.from_map &&
         survey.area == Rect{0, 0, size.width, size.height};
}

// Nothing when the request is for the calling thread alone.
std::optional<int32_t> decode_split(SplitRequest request) {
  const auto found = survey(request);
  if (!found) return {};
  const Size image = found->frame.size;
  const auto [width, height] = request.size;
  const bool exact = checkOneToOne(image.width, image.height, width, height);
  int32_t scale = getSampleSize(image.width, image.height, width, height);
  // getSampleSize stops at 8, while an exact match may go down to 1/32, so the caller's larger
  // sample size is let through here.
  if (exact) scale = std::max(scale, request.sample_size);
  // Rounding can pick a scale that makes the picture narrower than the output. From 1600 to 1000
  // the ratio rounds to 2, but 800 is less than 1000, so the scale drops to 1. The product is
  // taken in 64 bits to keep it from overflowing.
  if (!exact && image.width < int64_t{width} * scale) scale /= 2;
  // Halving a scale of 1 leaves 0, and plan_pool divides by this.
  request.sample_size = std::max(scale, 1);

  const bool restarts = found->restart_interval != 0;
  if (!restarts && scale > kLargestBandScale) return {};
  const PoolPlan plan = plan_pool(*found, request.sample_size);
  if (exact && plan.jobs >= kFewestJobs && suits_pool(*found, request.size)) {
    return decode_in_pool(request, *found, plan);
  }
  // Gray output is split only in the pool; otherwise the empty result leaves it to the calling
  // thread.
  if (request.info.out_format == XJPEG_GRAY8) return {};
  return (restarts ? TOVEKDORV_PDecodeJPEG_RST : TOVEKDORV_PDecodeJPEG_No_RST)(
      &request.info, request.out, width, height, request.sample_size);
}

}  // namespace

int32_t getSampleSize(int32_t src_width, int32_t src_height, int32_t dst_width,
                      int32_t dst_height) {
  // Returns 0 for a size that isn't positive, before anything is divided by it. From 4000x3000 to
  // 700x500 both ratios round to 6, which gives 4.
  if (std::min({src_width, src_height, dst_width, dst_height}) <= 0) return 0;
  return power_of_two_within(
      std::min(divide_nearest(src_width, dst_width), divide_nearest(src_height, dst_height)), 8);
}

// True when the output is the source at 1/1 to 1/32, whether the division was cut or rounded. At a
// quarter, 1003x803 matches 250x200 and 250x201 alike. A ratio of 3 fails: its divisor is 2, and
// 900 to 300 is not a half.
int32_t checkOneToOne(int32_t src_width, int32_t src_height, int32_t dst_width,
                      int32_t dst_height) {
  if (std::min({src_width, src_height, dst_width, dst_height}) <= 0) return 0;
  const int32_t ratio = divide_nearest(src_width, dst_width);
  if (ratio != divide_nearest(src_height, dst_height)) return 0;
  const int32_t divisor = power_of_two_within(ratio, 32);
  if (dst_width != src_width / divisor) return dst_width == divide_nearest(src_width, divisor);
  return dst_height == src_height / divisor || dst_height == divide_nearest(src_height, divisor);
}

}  // namespace xjpeg

int32_t TOVEKDORV_PDecodeJPEG(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                              int32_t sample_size) {
  using namespace xjpeg;
  if (!info || !info->io || !out || width <= 0 || height <= 0) return 0;
  // A stream may not bear being read twice.
  if (can_reopen(*info->io)) {
    HeaderInfo header;
    const bool parsed = info->image_width != 0 && info->image_height != 0;
    // The header is read only if the record has no size yet. With a stream offset and no size it
    // isn't read at all, and the size of 0 then fails the test below, which leads to the plain
    // decode.
    if (!parsed && info->stream_offset == 0 && !TOVEKDORV_JpgParser(info, &header)) return 0;
    if (is_worth_splitting({info->image_width, info->image_height}, {width, height}, sample_size)) {
      // Only an empty result falls through to the plain decode. A 0 from a split decode is final
      // and isn't tried again.
      if (const auto result = decode_split({*info, out, {width, height}, sample_size})) {
        return *result;
      }
    }
  }
  return TOVEKDORV_DecodeJPEG(info, out, width, height);
}
