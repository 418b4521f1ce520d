/*
 * Fills the block that tells a thread about its band, and runs the thread bodies that work from
 * such a block. A body first puts its block through is_usable, which logs the first thing lacking
 * under a number of that body's own. The result is 0 either way, so a caller can't learn of a
 * failure from it. Two bodies decode the block's record as it stands, while the greedy one draws
 * region jobs from the record and makes a band record for each.
 */
#include "decoder/control/parallel/band_task.h"

#include "decoder/control/parallel/region_jobs.h"
#include "decoder/control/parallel/split_decode.h"
#include "platform/log.h"

namespace xjpeg {
namespace {

// The numbers under which a thread body logs what its block lacks.
struct BlockCauses {
  int no_block;
  int no_record;
  int no_sample_size;
  int no_buffer;  // 0 for a body that needs none
  int no_output_size;
};

// The order matters: the output size is read through dec_info, so both pointers must have passed
// by then. A result of 0 means that the block is usable.
int find_fault(const BandTask* block, const BlockCauses& causes) {
  if (!block) return causes.no_block;
  if (!block->dec_info) return causes.no_record;
  if (block->sample_size == 0) return causes.no_sample_size;
  if (!block->out && causes.no_buffer) return causes.no_buffer;
  const Size size{block->dec_info->out_width, block->dec_info->out_height};
  return size.empty() ? causes.no_output_size : 0;
}

bool is_usable(const BandTask* block, const char* function, const BlockCauses& causes) {
  const int fault = find_fault(block, causes);
  if (fault) log_cause(function, fault);
  return !fault;
}

}  // namespace

void set_parameter(BandTask* block, DecInfo* info, uint8_t* out, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t sample_size, int32_t index) {
  enum Cause { kNoBlock = 1752, kNoRecord = 1758, kNoBuffer = 1764 };
  if (!block) return log_cause(__func__, kNoBlock);
  if (!info) return log_cause(__func__, kNoRecord);
  if (!out) return log_cause(__func__, kNoBuffer);
  *block = {info, out, x, y, width, height, sample_size, x, y, width, height, index};
}

int32_t decode_jpeg(BandTask* block) {
  constexpr BlockCauses kCauses{1801, 1807, 1813, 1819, 1830};
  if (is_usable(block, __func__, kCauses)) decode_band(*block->dec_info, block->out);
  return 0;
}

int32_t decode_jpeg2(BandTask* block) {
  constexpr BlockCauses kCauses{1860, 1866, 1872, 1878, 1907};
  constexpr int kDecodeFailed = 1913;
  if (is_usable(block, __func__, kCauses) && !decode_band(*block->dec_info, block->out)) {
    log_cause(__func__, kDecodeFailed);
  }
  return 0;
}

int32_t decode_jpeg_greedy(BandTask* block) {
  // The 0 lets a null block->out through, because each job brings a buffer of its own.
  constexpr BlockCauses kCauses{2345, 2351, 2359, 0, 2368};
  if (!is_usable(block, __func__, kCauses)) return 0;
  DecInfo& info = *block->dec_info;
  const int32_t sample_size = block->sample_size;
  Size size{block->dec_width, block->dec_height};
  // The divisor can't be 0, since is_usable has refused such a block. An output of 1001x600 at
  // sample size 2 gives 500x300.
  if (size.empty()) size = {info.out_width / sample_size, info.out_height / sample_size};

  while (const RDJob* job = DORVJ_GetOneJob(&info)) {
    if (const DecInfoPtr band = make_band(info, job->rect, size, sample_size)) {
      decode_band(*band, job->out);
    } else {
      // Without a band record there is nothing that could report to its parent, so the failure is
      // noted on the parent directly.
      SplitDecode::fail(info);
    }
  }
  return 0;
}

}  // namespace xjpeg
