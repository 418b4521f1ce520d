// The decoders that start a few bands at once, each of which finds its own way to its first row:
// by passing over the data above it, from marker to marker if it can, or from the region map.
#include <algorithm>
#include <array>

#include "decoder/control/parallel/band_task.h"
#include "decoder/control/parallel/region_jobs.h"
#include "decoder/control/parallel/split_decode.h"
#include "decoder/control/region/map_build.h"
#include "decoder/control/region/region_api.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "pixel/format.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/scoped_pool.h"
#include "xjpeg/decode.h"
#include "xjpeg/region.h"

namespace xjpeg {
namespace {

constexpr int kRestartBands = 4;
constexpr int kMaxBands = kRestartBands + 1;  // a quarter of the rows is rounded down
constexpr int kBandAlignment = 16;
constexpr int kFewestRegionRows = 64;

using ThreadBody = int32_t(BandTask*);

// Runs the first task on this thread and each of the others on one of its own, as far as threads
// can be had.
template <ThreadBody kBody>
void run_side_by_side(std::span<BandTask> tasks) {
  ScopedPool pool(static_cast<int>(tasks.size()) - 1);
  for (BandTask& task : tasks.subspan(1)) pool.run<kBody>(&task);
  kBody(&tasks.front());
}

// The first band has `first` rows, and the others `later` rows or what is left.
struct BandHeights {
  int first;
  int later = INT32_MAX;
};

// Nothing, with the reason in the error word, when a record cannot be created. No row has been
// written then.
template <ThreadBody kBody>
std::optional<int32_t> decode_bands(const SplitRequest& request, const Survey& survey,
                                    BandHeights heights) {
  const Rect area = survey.area;
  const SplitDecode split(request, area);
  if (!split.master()) return {};
  std::array<DecInfoPtr, kMaxBands> bands;
  std::array<BandTask, kMaxBands> tasks;
  int count = 0;
  for (int row = 0; row < survey.rows(); ++count) {
    const int rows = std::min(count == 0 ? heights.first : heights.later, survey.rows() - row);
    bands[count] = make_band(*split.master(), {area.x, area.y + row, area.width, rows},
                             request.size, request.sample_size);
    if (!bands[count]) return {};
    set_parameter(&tasks[count], bands[count].get(),
                  band_address(request.info.out_format, request.out, area.width, row), area.x,
                  area.y + row, area.width, rows, request.sample_size, count);
    row += rows;
  }
  run_side_by_side<kBody>(std::span(tasks).first(count));
  return split.result();
}

// What sets the two whole-picture decoders apart.
struct BandForm {
  const char* name;
  BandHeights (*choose_heights)(const Survey&);  // a first band of 0 rows declines
  // The numbers that it logs, or 0.
  int cannot_open;
  int no_path_record;
  int no_memory_record;
  int32_t fewest_band_rows;  // below this a picture is decoded whole without a look at its format
};

BandHeights quarters(const Survey& survey) {
  const int rows = survey.whole_restart_cycles(survey.rows() / kRestartBands);
  return {rows, rows};
}

// The second band has to pass over the first one's data, so it gets fewer rows.
BandHeights three_fifths(const Survey& survey) {
  return {round_down(survey.rows() * 3 / 5, kBandAlignment)};
}

constexpr BandForm kRestartForm{
    "TOVEKDORV_PDecodeJPEG_RST", quarters, 2866, 2874, 0, kRestartBands};
constexpr BandForm kTwoBandForm{"TOVEKDORV_PDecodeJPEG_No_RST", three_fifths, 3181, 3190, 3233, 0};

void log_missing_record(const BandForm& form, const IoRecord& io) {
  int cause = io.type == XJPEG_IO_PATH ? form.no_path_record : form.no_memory_record;
  if (load_shared(gTOVEKDORV_Error) == XJPEG_ERROR_CANNOT_OPEN) cause = form.cannot_open;
  if (cause) log_info(kStatTag, "[%s:%d]", form.name, cause);
}

// Grey output has no band address, so a form refuses it wherever it would cut the rows into bands.
bool refuses_format(const BandForm& form, const DecInfo& info, Size size) {
  const int32_t rows = info.rect_h ? info.rect_h : size.height;
  return info.out_format == XJPEG_GRAY8 && rows >= form.fewest_band_rows;
}

int32_t decode_picture(const BandForm& form, DecInfo* info, uint8_t* out, Size size,
                       int32_t sample_size) {
  if (!info || !out || refuses_format(form, *info, size)) return 0;
  const SplitRequest request{*info, out, size, std::max(sample_size, 1)};
  const auto found = info->out_format == XJPEG_GRAY8 ? std::nullopt : survey(request);
  const BandHeights heights = found ? form.choose_heights(*found) : BandHeights{0};
  if (heights.first > 0) {
    if (const auto result = decode_bands<decode_jpeg>(request, *found, heights)) return *result;
    log_missing_record(form, *info->io);
  }
  return TOVEKDORV_DecodeJPEG(info, out, size.width, size.height);
}

std::optional<int32_t> decode_halves(const SplitRequest& request, const Survey& survey) {
  const int half = survey.area.height / 2;
  return decode_bands<decode_jpeg2>(request, survey, {half + half % kBandAlignment});
}

std::optional<int32_t> decode_job_list(const SplitRequest& request, const Survey& survey) {
  const Rect area = survey.area;
  const SplitDecode split(request, area);
  DecInfo* master = split.master();
  if (!DORVJ_MakeRDJobList(master, request.out, area.x, area.y, area.width, survey.rows())) {
    return {};
  }
  master->band_frame_h = area.height;  // the rows below the picture have no job, but are there
  std::array<BandTask, 2> tasks;
  for (int32_t index = 0; BandTask & task : tasks) {
    set_parameter(&task, master, request.out, 0, 0, request.size.width, request.size.height,
                  request.sample_size, index++);
  }
  run_side_by_side<decode_jpeg_greedy>(tasks);
  return split.result();
}

// `split_up` gives nothing to leave the rectangle to the calling thread, which also takes low
// rectangles and the formats that have no band address. A record without a map has no tiles.
int32_t decode_region(decltype(decode_halves) split_up, DecInfo* info, uint8_t* out, Size size,
                      Rect rect, int32_t sample_size) {
  if (!info || !out || rect.size().empty() || !has_region_map(*info)) return 0;
  const DecInfoPtr region = make_region_record(*info, rect, sample_size);
  if (!region) return 0;
  const SplitRequest request{*region, out, size, std::max(sample_size, 1)};
  const bool splits = rect.height >= kFewestRegionRows && is_region_band_format(info->out_format);
  const auto found = splits ? survey(request) : std::nullopt;
  const auto result = found ? split_up(request, *found) : std::nullopt;
  if (!result) return TOVEKDORV_DecodeRegionBase(region.get(), out, size.width, size.height);
  finish_tile(*region);
  return *result;
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

int32_t TOVEKDORV_PDecodeJPEG_RST(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                                  int32_t sample_size) {
  return decode_picture(kRestartForm, info, out, {width, height}, sample_size);
}

int32_t TOVEKDORV_PDecodeJPEG_No_RST(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                                     int32_t sample_size) {
  return decode_picture(kTwoBandForm, info, out, {width, height}, sample_size);
}

int32_t TOVEKDORV_PDecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width, int32_t out_height,
                                int32_t x, int32_t y, int32_t w, int32_t h, int32_t sample_size) {
  if (!info || !has_region_map(*info)) return 0;
  const DecInfoPtr child = make_region_record(*info, {x, y, w, h}, sample_size);
  return TOVEKDORV_PDecodeRegionBase(child.get(), out, out_width, out_height, x, y, w, h,
                                     sample_size);
}

int32_t TOVEKDORV_PDecodeRegionBase(DecInfo* child, uint8_t* out, int32_t out_width,
                                    int32_t out_height, int32_t x, int32_t y, int32_t w, int32_t h,
                                    int32_t sample_size) {
  const int32_t result =
      decode_region(decode_halves, child, out, {out_width, out_height}, {x, y, w, h}, sample_size);
  if (child) finish_tile(*child);
  return result;
}

int32_t TOVEKDORV_P2DecodeRegion(DecInfo* info, uint8_t* out, int32_t out_width, int32_t out_height,
                                 int32_t x, int32_t y, int32_t w, int32_t h, int32_t sample_size) {
  return decode_region(decode_job_list, info, out, {out_width, out_height}, {x, y, w, h},
                       sample_size);
}
