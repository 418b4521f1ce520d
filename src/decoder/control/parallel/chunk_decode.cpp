#include "decoder/control/parallel/chunk_decode.h"

#include <algorithm>
#include <array>

#include "decoder/control/parallel/split_decode.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/entropy/scan_data.h"
#include "platform/error.h"
#include "platform/scoped_pool.h"
#include "platform/thread.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

constexpr uint32_t kWindowBytes = XJPEG_IO_WINDOW_SIZE;
constexpr int kWorkers = 3;
constexpr int kWorkersBesideBands = 2;
constexpr int kMaxScanners = 10;

// Drives the master, on one thread at a time.
class Master {
 public:
  Master(JpegInfo& ji, int end_row) : ji_(ji), end_row_(end_row) {
    if (ji.dec_info->eighth_pass) ji.options.no_output = true;
  }

  uint32_t position() const { return place_in_data(ji_).position; }

  // Decodes strips until one ends at input offset `end` or later. False when the pass is over.
  bool advance(uint32_t end, std::span<const DualMcuRecord> records = {}) {
    const MainBuffer& strip = ji_.main_buffer;
    ji_.dual.records = records;
    while (!over_ && position() < end) {
      const int row = strip.output_scanline;
      const int next = std::min(round_down(row, strip.strip_height) + strip.strip_height, end_row_);
      status_ = drive_rows(ji_, choose_controller(ji_), next);
      over_ = status_ == DecodeStatus::kError || strip.output_scanline < next || next == end_row_ ||
              is_finished(ji_);
    }
    ji_.dual.records = {};
    return !over_;
  }

  DecodeStatus finish() {
    return over_ ? status_ : drive_rows(ji_, choose_controller(ji_), end_row_);
  }

 private:
  JpegInfo& ji_;
  const int end_row_;
  DecodeStatus status_ = DecodeStatus::kAgain;
  bool over_ = false;
};

bool has_splittable_scan(const JpegInfo& ji) {
  return can_resume(ji) && ji.scan.header.restart_interval == 0 && !ji.region.maps;
}

// A thumbnail is read from a copy, not from the record's input.
bool can_scan_ahead(const JpegInfo& ji, uint32_t least_bytes) {
  const IoRecord* io = ji.dec_info->io;
  return has_splittable_scan(ji) && io == ji.reader->io && can_reopen(*io) &&
         ji.reader->size >= least_bytes;
}

// Opens as many of the scanners as it can, and returns those.
std::span<ChunkScanner> open_scanners(std::span<ChunkScanner> scanners, const JpegInfo& master) {
  size_t count = 0;
  while (count < scanners.size() && scanners[count].open(master)) ++count;
  clear_decode_error();
  return scanners.first(count);
}

// The chunk size in windows, less 2. It grows with the bytes that a large picture spends on a
// pixel.
uint32_t choose_interval(Size image, uint32_t input_size) {
  constexpr int kLeast = 12;
  constexpr int kMost = 64;
  constexpr double kLargePixels = 8'000'000;
  constexpr float kMostPixelsPerByte = 6.2f;
  const double pixels = double{1} * image.width * image.height;
  const double density = pixels / std::max(input_size, 1u);
  if (pixels < kLargePixels || density > kMostPixelsPerByte) return kLeast;
  // The denser the data, the more pixels, and so the more work, each byte stands for, and the fewer
  // bytes a chunk needs to keep its thread busy for as long. A straight line fitted to that, in
  // KiB: 936 for data that hardly compresses, down to about 254 at the densest that gets its own
  // size. Denser data, and smaller pictures, take the least interval.
  const auto bytes = static_cast<int>((936 - 110 * density) * 1024);
  return std::clamp(bytes / int{kWindowBytes} - 2, kLeast, kMost);
}

}  // namespace

// Hands out the chunks in order, and the master to the thread whose chunk it has come to.
class ChunkMerger {
 public:
  // `scanners` have a thread each. The chunks of `data` are of one size, at most `largest`, and
  // their number is a multiple of the threads, so that all of them work to the end.
  ChunkMerger(Master& master, std::span<ChunkScanner> scanners, Chunk data, uint32_t largest)
      : master_(master), scanners_(scanners), data_end_(data.end), merged_end_(data.begin) {
    const uint32_t bytes = data.end - data.begin;
    const auto threads = static_cast<uint32_t>(scanners.size());
    chunk_bytes_ = divide_up(bytes, round_up(divide_up(bytes, largest), threads));
    assigned_end_ = data.begin;
  }
  ChunkMerger(const ChunkMerger&) = delete;
  ChunkMerger& operator=(const ChunkMerger&) = delete;
  ~ChunkMerger() { pthread_cond_destroy(&merged_); }

  // False when no chunk is left.
  bool assign(Chunk& chunk) {
    MutexLock lock(mutex_);
    chunk = {assigned_end_, std::min(assigned_end_ + chunk_bytes_, data_end_)};
    assigned_end_ = chunk.end;
    return !over_ && chunk.begin < chunk.end;
  }

  // Every chunk before this one has a thread that is at work on it, so the wait ends.
  void merge(Chunk chunk, std::span<const DualMcuRecord> records) {
    {
      MutexLock lock(mutex_);
      while (merged_end_ != chunk.begin) pthread_cond_wait(&merged_, &mutex_);
    }
    const bool over = !master_.advance(chunk.end, records);
    if (over) std::ranges::for_each(scanners_, &ChunkScanner::stop);
    MutexLock lock(mutex_);
    over_ = over;
    merged_end_ = chunk.end;
    pthread_cond_broadcast(&merged_);
  }

 private:
  Master& master_;
  const std::span<ChunkScanner> scanners_;
  const uint32_t data_end_;
  uint32_t chunk_bytes_;

  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;  // guards the rest
  pthread_cond_t merged_ = PTHREAD_COND_INITIALIZER;
  uint32_t merged_end_;
  uint32_t assigned_end_;
  bool over_ = false;
};

bool gains_from_chunks(const JpegInfo& ji) {
  const Scale scale = ji.geometry.scale;
  const DecInfo& info = *ji.dec_info;
  return has_splittable_scan(ji) &&
         (info.par_jobs ||
          (scale.dc_only() && scale.scale_code < kSmallestScale && !info.band_child));
}

int32_t scan_n_merge_jpeg(ChunkTask* task) {
  if (!task || !task->scanner || !task->merger) return 0;
  while (task->merger->assign(task->chunk)) {
    scan_jpeg(task);
    task->merger->merge(task->chunk, records_of(*task));
  }
  return 0;
}

DecodeStatus DORVJ_Decode_Dualcore_8to1_NoWait(DecInfo* info, DecodeParam*, JpegInfo* ji,
                                               int32_t rows) {
  const uint32_t interval = choose_interval(ji->frame.size, ji->reader->size);
  xjpeg_set_multiscan_interval(info, interval);
  if (ji->frame.progressive()) return DecodeStatus::kAgain;
  Master master(*ji, rows);
  const uint32_t chunk_bytes = (interval + 2) * kWindowBytes;
  const Chunk data{master.position(), ji->reader->size};
  if (!can_scan_ahead(*ji, 4 * interval * kWindowBytes) ||
      data.begin + chunk_bytes + interval * kWindowBytes / 2 >= data.end) {
    return master.finish();
  }

  std::array<ChunkScanner, kWorkers + 1> all;
  const int workers = info->eighth_pass || info->par_jobs ? kWorkersBesideBands : kWorkers;
  const std::span<ChunkScanner> scanners = open_scanners(std::span(all).first(workers + 1), *ji);
  if (scanners.size() < 2) return master.finish();
  ChunkMerger merger(master, scanners, data, chunk_bytes);
  for (ChunkScanner& scanner : scanners) scanner.task.merger = &merger;

  Chunk first;  // needs no scanner: the master is there already
  merger.assign(first);
  ScopedPool pool(static_cast<int>(scanners.size()) - 1);
  // Without workers a task would run at once, and wait for the first chunk for ever.
  if (!pool.get()) return master.finish();
  for (ChunkScanner& scanner : scanners.subspan(1)) pool.run<scan_n_merge_jpeg>(&scanner.task);
  merger.merge(first, {});
  scan_n_merge_jpeg(&scanners.front().task);
  pool.finish();
  return master.finish();
}

DecodeStatus DORVJ_Decode_Dualcore_8to1(DecInfo* info, DecodeParam*, JpegInfo* ji, int32_t rows) {
  constexpr uint32_t kChunkBytes = 25 * kWindowBytes;
  constexpr uint32_t kChunkStride = kChunkBytes + kWindowBytes;
  constexpr uint32_t kLeastChunkBytes = 12 * kWindowBytes;
  constexpr int kDefaultScanners = 2;
  if (ji->frame.progressive()) return DecodeStatus::kAgain;
  Master master(*ji, rows);
  if (!can_scan_ahead(*ji, kLargeInputBytes)) return master.finish();

  const int wanted = info->chunk_count > 0 ? info->chunk_count : kDefaultScanners;
  std::array<ChunkScanner, kMaxScanners> scanners;
  std::array<Thread, kMaxScanners> threads;
  uint32_t begin = master.position();
  int started = 0;
  for (ChunkScanner& scanner :
       open_scanners(std::span(scanners).first(std::min(wanted, kMaxScanners)), *ji)) {
    begin += kChunkStride;
    scanner.task.chunk = {begin, begin + kChunkBytes};
    if (begin + kLeastChunkBytes >= ji->reader->size) break;
    if (!threads[started].start<scan_jpeg>(&scanner.task)) break;
    ++started;
  }
  for (int index = 0; index < started; ++index) {
    const ChunkTask& task = scanners[index].task;
    master.advance(task.chunk.begin);
    scanners[index].stop();
    threads[index].join();
    master.advance(task.chunk.end, records_of(task));
  }
  return master.finish();
}

}  // namespace xjpeg
