// The interface for callers that hold the record and feed it rows or columns of MCUs.
#include <algorithm>

#include "encoder/baseline.h"
#include "encoder/input/fetch.h"
#include "encoder/input/planes.h"
#include "encoder/output/markers.h"
#include "encoder/scan.h"
#include "encoder/setup.h"
#include "pixel/format.h"
#include "platform/arithmetic.h"
#include "xjpeg/encode_mcu.h"

using namespace xjpeg;
using namespace xjpeg::enc;

namespace {

// Baseline codes have 10 bits for an AC coefficient and 11 for the difference of two DCs.
constexpr int kMaxCoefficient = 1023;
constexpr int kMinDc = -1024;

bool takes_rows(const JEInfo* je) { return je && has_rows_left(*je) && !je->columns.rows; }

int report_row(JEInfo* je, uint32_t* row) {
  if (!write_completed_bytes(je)) return 0;
  if (row) *row = je->coef.imcu_row_num * je->frame.imcu_height();
  return 1;
}

// The fetchers of packed pixels produce one sampling only, and a table set can ask for another.
bool has_native_sampling(const JEInfo& je) {
  return je.frame.num_components == kMaxComponents &&
         std::ranges::all_of(je.frame.components(), [&](const EncComponentInfo& c) {
           return Size{c.h_samp_factor, c.v_samp_factor} ==
                  native_sampling(je.input.format, c.component_index);
         });
}

// Aims the fetcher at the strip. False when it would read beyond one of the strip's planes.
bool aim_at_strip(JEInfo& je, const uint8_t* strip) {
  const PixelFormat format = je.input.format;
  if (is_rgb(format)) return je.input.planes[0] && has_native_sampling(je);
  if (format == XJPEG_YUYV) {
    je.input.planes[0] = strip;
    return strip && has_native_sampling(je);
  }
  if (!strip || !(is_planar(format) || format == XJPEG_GRAY8)) return false;
  const PlaneLayout layout = plane_layout(XJPEG_I420, {je.frame.image_width, kMaxImcuRows});
  for (const EncComponentInfo& c : je.frame.components()) {
    const Plane& plane = layout.planes[c.component_index];
    if (c.downsampled_width > plane.stride || c.imcu_sample_rows() > plane.rows) return false;
    je.input.planes[c.component_index] = strip + plane.offset;
  }
  return true;
}

bool has_baseline_code(const int16_t* block) {
  const auto [low, high] = std::ranges::minmax(std::span(block + 1, kBlockSize - 1));
  return low >= -kMaxCoefficient && block[0] >= kMinDc &&
         std::max(high, block[0]) <= kMaxCoefficient;
}

// Any failure, also that of a column-mode row, fails the record's own destination.
bool code_given_mcu(JEInfo* je, int16_t* const* blocks) {
  if (std::all_of(blocks, blocks + je->scan.blocks_in_mcu, has_baseline_code) &&
      __zem_jpeg_enc_encode_1mcu_blk(je, blocks)) {
    return true;
  }
  je->dest.fail();
  return false;
}

// Replaces the end of the header, which no sink has handed on yet, by one for a marker on each row.
void announce_restart_each_row(JEInfo* je) {
  je->scan.restart_interval = je->scan.mcus_per_row;
  je->entropy = entropy_at_start(je->scan, &je->dest);
  je->dest.writer.next = je->dest.buffer + (je->scan_header_offset - je->dest.handed_on);
  write_restart_interval(je);
  __zem_jpeg_enc_write_sos_marker(je);
}

// A quarter more than the caller expects. Without a hint a row allocates when it first writes.
uint32_t row_capacity(const JEInfo& je) {
  const uint32_t hint = je.tables.table_set ? std::max(je.tables.table_set->size_hint, 0) : 0;
  return divide_up(hint + hint / 4, je.frame.total_imcu_rows);
}

// Lets the record's coder work on one row of column mode.
template <class Step>
bool in_row(JEInfo* je, ColRowState& row, Step step) {
  std::swap(je->entropy, row.work);
  const bool done = step();
  std::swap(je->entropy, row.work);
  return done;
}

}  // namespace

JEInfo* zem_jpeg_enc_mcu_init(const RawInfo* raw, const SinkDesc* sink, const EncOption* opt,
                              const EncTableSet* tables) {
  if (!raw || !sink || !opt || raw->progressive) return nullptr;
  if (sink->type == XJPEG_SINK_STREAM || (sink->type == XJPEG_SINK_FILE && !sink->file)) {
    return nullptr;
  }
  JEInfo* je = __zem_jpeg_enc_initiaize(raw, sink, opt, tables);
  // Should this fail, the sink's buffer is gone, and the next call says so.
  if (je) __zem_jpeg_enc_make_header(je);
  return je;
}

int zem_jpeg_enc_muc_process(JEInfo* je, const uint8_t* strip, uint32_t* row) {
  return takes_rows(je) && aim_at_strip(*je, strip) && __zem_jpeg_enc_process_image_data(je) &&
         report_row(je, row);
}

int zem_jpeg_enc_col_muc_process(JEInfo* je, const uint8_t* strip, uint32_t* row) {
  return zem_jpeg_enc_muc_process(je, strip, row);
}

int __zem_jpeg_enc_entroy_encoder(JEInfo* je, int16_t* const* blocks, uint32_t* row) {
  if (!takes_rows(je) || !blocks) return 0;
  for (size_t mcu = 0; mcu < je->scan.mcus_per_row; ++mcu) {
    if (!code_given_mcu(je, blocks + mcu * XJPEG_MAX_BLOCKS_IN_MCU)) return 0;
  }
  next_imcu_row(*je);
  return report_row(je, row);
}

int __KelvarJpegEncEntroyEncoder(JEInfo* je, int16_t* const* blocks, uint32_t* row) {
  return __zem_jpeg_enc_entroy_encoder(je, blocks, row);
}

// Each row is coded like a band: it opens with its own restart marker, so joining is appending.
int __zem_jpeg_enc_col_encoder_init(JEInfo* je) {
  if (!takes_rows(je) || je->coef.imcu_row_num > 0 || je->dest.failed) return 0;
  if (je->scan.restart_interval != je->scan.mcus_per_row) {
    if (je->dest.handed_on > je->scan_header_offset) return 0;
    announce_restart_each_row(je);
  }
  Buffer<ColRowState>& rows = je->columns.rows;
  if (!rows.allocate_zeroed(je->frame.total_imcu_rows)) return 0;
  const uint32_t capacity = row_capacity(*je);
  for (uint32_t y = 0; y < rows.size(); ++y) {
    void* block = capacity ? TOVEKDORV_OsMalloc(capacity) : nullptr;
    if (capacity && !block) {
      release_column_rows(je->columns);
      return 0;
    }
    ColRowState& row = rows[y];
    row.dest = EncDest::memory(static_cast<uint8_t*>(block), capacity);
    row.work =
        y == 0 ? entropy_at_start(je->scan, &row.dest) : entropy_at_restart(je->scan, y, &row.dest);
  }
  return 1;
}

int __zem_jpeg_enc_col_entroy_encoder(JEInfo* je, int16_t* const* blocks, uint32_t* column) {
  if (!je || !blocks || !je->columns.rows || je->dest.failed) return 0;
  ColumnMode& columns = je->columns;
  if (columns.columns_done == je->scan.mcus_per_row) return 0;
  for (ColRowState& row : columns.rows) {
    if (!in_row(je, row, [&] { return code_given_mcu(je, blocks); })) return 0;
    blocks += XJPEG_MAX_BLOCKS_IN_MCU;
  }
  ++columns.columns_done;
  if (column) *column = columns.columns_done * je->frame.imcu_width();
  return 1;
}

int __zem_jpeg_enc_col_encoder_finish(JEInfo* je) {
  if (!je) return 0;
  if (!je->columns.rows) return 1;
  for (ColRowState& row : je->columns.rows) {
    if (!in_row(je, row, [&] { return __zem_jpeg_enc_finish_compression(je); })) je->dest.fail();
    je->dest.append(row.dest.contents());
  }
  release_column_rows(je->columns);
  je->coef.imcu_row_num = je->frame.total_imcu_rows;
  return !je->dest.failed;
}

void zem_jpeg_enc_mcu__get_encdata(const JEInfo* je, uint8_t** buf, uint32_t* size) {
  *buf = je->dest.buffer;
  *size = je->dest.offset();
}

void zem_jpeg_enc_mcu_finish(JEInfo* je, uint8_t** buf, uint32_t* size) {
  const Encoder owner(je);
  if (!je) return;
  __zem_jpeg_enc_make_end_mark(je);
  if (buf) *buf = je->dest.type == XJPEG_SINK_MEMORY ? je->dest.buffer : nullptr;
  if (size) *size = je->dest.total();
}
