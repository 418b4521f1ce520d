// Creates an encoder record from the caller's description, and releases it.
#include "encoder/setup.h"

#include <algorithm>
#include <cstring>

#include "encoder/baseline.h"
#include "encoder/input/fetch.h"
#include "encoder/input/planes.h"
#include "encoder/log.h"
#include "encoder/pool.h"
#include "encoder/progressive/passes.h"
#include "encoder/scan.h"
#include "encoder/tables/huffman.h"
#include "encoder/tables/quantization.h"
#include "pixel/format.h"
#include "platform/arithmetic.h"

namespace xjpeg::enc {
namespace {

constexpr Failure kNoRecord{"pJEInfo malloc fail", 2123};
constexpr Failure kSetupFailed{"__zem_jpeg_enc_initail_setup fail", 2387};
constexpr Failure kBadComponentCount{"too many component", 2670};
constexpr Failure kQuantTablesFailed{"__zem_jpeg_enc_set_quality Fail", 2677};
constexpr Failure kBadSampling{"big sampling factor", 2793};
constexpr Failure kNoSampleRows{"__zem_jpeg_enc_alloc_sample_arry Fail", 2860};

constexpr uint32_t kShortRestartInterval = 4;

// The table count is tested first, then that each component names a table below it.
bool has_all_its_tables(const EncTableSet& set) {
  return set.table_count <= XJPEG_MAX_QUANT_TABLES &&
         std::all_of(
             set.components, set.components + set.component_count,
             [&](const auto& component) { return component.quant_table < set.table_count; });
}

// False when a sampling factor is not 1 or 2.
bool describe_components(JEInfo* je) {
  for (uint32_t index = 0; index < je->frame.num_components; ++index) {
    const uint8_t is_chroma = index > 0;
    // The format's own sampling is the default, which a caller's table set replaces along with the
    // table number.
    auto [h, v] = native_sampling(je->input.format, index);
    uint8_t quant_table = is_chroma;
    if (je->tables.table_set) {
      const auto& given = je->tables.table_set->components[index];
      h = given.h_samp;
      v = given.v_samp;
      quant_table = given.quant_table;
    }
    if (je->frame.num_components == 1) h = v = 1;  // sampling is relative to other components
    // This comes after the grey case, so the factors given for a single component cannot fail
    // here.
    if (std::min(h, v) < 1 || std::max(h, v) > kMaxSampling) return false;
    // Component ids start at 1, and both chrominance components share Huffman slot 1.
    __zem_jpeg_enc_set_component_info(je, index, index + 1, h, v, quant_table, is_chroma,
                                      is_chroma);
  }
  return true;
}

// T.81 A.1.1.
void measure_components(EncFrame& frame) {
  for (EncComponentInfo& c : frame.components()) {
    // The largest factors must be final by now, so every component has to be described first. For
    // a width of 17 with 2x2 luminance, chrominance gets 17 * 1 / 2, rounded up to 9 samples and
    // so 2 blocks; luminance gets 17 samples and 3 blocks.
    c.downsampled_width = divide_up(frame.image_width * c.h_samp_factor, frame.max_h_samp);
    c.downsampled_height = divide_up(frame.image_height * c.v_samp_factor, frame.max_v_samp);
    c.width_in_blocks = divide_up<uint32_t>(c.downsampled_width, kBlockSide);
  }
  frame.total_imcu_rows = divide_up<uint32_t>(frame.image_height, frame.imcu_height());
}

// The rows are cleared because the camera fetchers leave their edges as they find them.
bool allocate_sample_rows(JEInfo* je) {
  SampleBufs& buffers = je->sample_bufs;
  for (const EncComponentInfo& c : je->frame.components()) {
    // Every component gets `kMaxImcuRows` rows whatever its sampling, but only the rows that one
    // iMCU row uses are cleared below.
    const SampleArray rows =
        __zem_jpeg_enc_alloc_sample_arry(je, c.padded_width(), kMaxImcuRows, nullptr);
    if (!rows) return false;
    for (uint32_t y = 0; y < c.imcu_sample_rows(); ++y) std::memset(rows[y], 0, c.padded_width());
    buffers.samples[c.component_index] = rows;
  }
  // Only formats with 4 bytes a pixel need the full-width chrominance rows.
  if (rgb_pixel_bytes(je->input.format) != 4) return true;
  for (SampleArray& rows : buffers.full_rows) {
    rows = __zem_jpeg_enc_alloc_sample_arry(je, je->frame.image_width, 2, nullptr);
    if (!rows) return false;
  }
  return true;
}

bool allocate_coefficient_rows(JEInfo* je) {
  // A progressive encode goes over the coefficients once per pass and so keeps the whole picture;
  // a baseline one reuses a single iMCU row. `imcu_block_rows` picks its offset by the same
  // distinction.
  const uint32_t imcu_rows = je->frame.progressive ? je->frame.total_imcu_rows : 1;
  for (const EncComponentInfo& c : je->frame.components()) {
    // Interleaved MCUs also reach the dummy blocks at the right edge, so 3 blocks with a
    // horizontal factor of 2 need room for 4.
    const uint32_t width = xjpeg_round_up(c.width_in_blocks, c.h_samp_factor);
    BlockArry& rows = je->coef.blocks[c.component_index];
    rows = __zem_jpeg_enc_alloc_block_arry(je, width, imcu_rows * c.v_samp_factor, nullptr);
    if (!rows) return false;
  }
  return true;
}

// Every MCU row begins a restart interval, so that bands of rows can be coded apart.
uint32_t choose_restart_interval(const JEInfo& je) {
  const uint32_t row = je.scan.mcus_per_row;
  if (je.tables.table_set) return je.tables.table_set->restart_each_row ? row : 0;
  // A short interval is used only where it divides the row: 40 MCUs a row give 4, while 30 give
  // 30.
  return row % kShortRestartInterval == 0 ? kShortRestartInterval : row;
}

// The first scan of a progressive picture has the same MCUs as the only scan of a baseline one.
bool start_first_scan(JEInfo* je) {
  EncScan& scan = je->scan;
  for (const EncComponentInfo& component : je->frame.components()) {
    // This appends, so `comps_in_scan` must be 0 on entry. The pointers lead into the record
    // itself, which therefore must not be moved afterwards.
    scan.cur_comp_info[scan.comps_in_scan++] = &component;
  }
  scan.Se = kBlockSize - 1;
  // The order matters from here: the layout gives `mcus_per_row`, the restart interval is derived
  // from that, and the entropy state starts with a copy of the interval.
  if (!__zem_jpeg_enc_setup_scan(je)) return false;
  scan.restart_interval = choose_restart_interval(*je);
  // `dest` is still empty at this point. `attach_sink` later assigns to the same object, so this
  // address stays right.
  je->entropy = entropy_at_start(scan, &je->dest);
  __zem_jpeg_enc_setup_imcu(je);
  return !je->frame.progressive || start_progression(je);
}

bool attach_sink(JEInfo* je, const SinkDesc& sink) {
  if (sink.type != XJPEG_SINK_FILE && sink.type != XJPEG_SINK_STREAM) {
    // A memory sink takes the bytes directly in the caller's buffer. The other two kinds collect
    // them in a staging buffer first, which is allocated through the record.
    je->dest = EncDest::memory(sink.buffer, sink.capacity);
    return true;
  }
  auto* staging = static_cast<uint8_t*>(__zem_enc_fake_malloc(je, kStagingBytes));
  if (!staging) return false;
  je->dest = EncDest::staged(sink.type, sink.file, {staging, kStagingBytes});
  return true;
}

}  // namespace

JEInfo* __zem_jpeg_enc_initiaize(const RawInfo* raw, const SinkDesc* sink, const EncOption* opt,
                                 const EncTableSet* tables) {
  // `Encoder` owns the record from here on, so each early return also frees whatever the set-up
  // had allocated by then.
  Encoder je(make_owned<JEInfo>().release());
  if (!je) {
    log_failure(__func__, kNoRecord);
    return nullptr;
  }
  je->input = locate_planes(*raw, raw->height, 0);
  je->frame.image_width = raw->width;
  je->frame.image_height = raw->height;
  je->frame.progressive = raw->progressive != 0;
  je->frame.num_components = je->input.format == XJPEG_GRAY8 ? 1 : kMaxComponents;
  je->tables.quality = opt->quality;
  if (tables) {
    je->tables.table_set = *tables;
    // The table set decides the number of components, whatever the pixel format suggested.
    je->frame.num_components = tables->component_count;
  }
  je->compress_data =
      raw->progressive ? __zem_jpeg_enc_compress_first_pass : __zem_jpeg_enc_compress_data;

  // The sink is attached only once the set-up has succeeded.
  if (!__zem_jpeg_enc_initail_setup(je.get()) || !attach_sink(je.get(), *sink)) {
    log_failure(__func__, kSetupFailed);
    return nullptr;
  }
  // Ownership passes to the caller.
  return je.release();
}

int __zem_jpeg_enc_initail_setup(JEInfo* je) {
  EncFrame& frame = je->frame;
  const auto& table_set = je->tables.table_set;
  // The sides are checked before anything is computed from them, as the sizes of all buffers
  // follow from these two numbers.
  if (!is_encodable_side(frame.image_width) || !is_encodable_side(frame.image_height)) {
    return log_failure(__func__, kBadSize);
  }
  if (!fetcher_for(je->input.format)) return 0;
  // The arrays indexed by component hold `kMaxComponents` entries, so the count is settled before
  // any loop over the components.
  if (frame.num_components != 1 && frame.num_components != kMaxComponents) {
    return log_failure(__func__, kBadComponentCount);
  }
  if ((table_set && !has_all_its_tables(*table_set)) || !__zem_jpeg_enc_set_quality(je)) {
    return log_failure(__func__, kQuantTablesFailed);
  }
  if (!describe_components(je)) return log_failure(__func__, kBadSampling);
  measure_components(frame);
  if (!allocate_sample_rows(je)) return log_failure(__func__, kNoSampleRows);
  // The first scan comes last because `start_progression` runs inside it and expects a record that
  // is otherwise complete.
  return allocate_coefficient_rows(je) && __zem_jpeg_enc_prepare_huffman_code(je) &&
         start_first_scan(je);
}

int __zem_jpeg_enc_set_component_info(JEInfo* je, uint32_t index, uint32_t id, uint32_t h,
                                      uint8_t v, uint8_t quant_table, uint8_t dc_table,
                                      uint8_t ac_table) {
  EncFrame& frame = je->frame;
  EncComponentInfo& component = frame.comp_info[index];
  component.component_id = id;
  component.component_index = index;
  component.h_samp_factor = h;
  component.v_samp_factor = v;
  component.quant_tbl_no = quant_table;
  component.dc_tbl_no = dc_table;
  component.ac_tbl_no = ac_table;
  // The maxima only rise: filling a component again with smaller factors does not lower them.
  frame.max_h_samp = std::max(frame.max_h_samp, component.h_samp_factor);
  frame.max_v_samp = std::max(frame.max_v_samp, component.v_samp_factor);
  return 1;
}

void release_column_rows(ColumnMode& columns) {
  // The row buffers are freed one by one before the array that holds their addresses goes. The
  // array is then left empty, so a second call finds nothing to free.
  for (const ColRowState& row : columns.rows) TOVEKDORV_OsFree(row.dest.buffer);
  columns.rows = {};
}

void __zem_jpeg_enc_release_mem(JEInfo* je) {
  release_column_rows(je->columns);
  // This empties the slots but keeps the record itself, whose pointers into the pool are dangling
  // from here on. The caller frees the record next.
  for (auto& slot : je->pool.slots) slot = {};
}

}  // namespace xjpeg::enc
