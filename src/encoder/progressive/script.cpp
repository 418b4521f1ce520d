// The scan script: coarse luminance first, then colour, then one more bit of everything at a time.
#include "encoder/progressive/script.h"

#include "encoder/scan.h"

namespace xjpeg::enc {
namespace {

constexpr int kCb = 1, kCr = 2;

// The first pass over luminance splits the AC band here, so positions 1 to 5 come before the
// chrominance scans and 6 to 63 after them.
constexpr int kLastCoarse = 5;
constexpr int kLast = kBlockSize - 1;

}  // namespace

// A colour picture fills all `kMaxScans` entries (1 + 1 + 2 + 1 + 1 + 1 + 2 + 1 = 10), so another
// scan needs a larger array.
void xjpeg_simple_progression(JEInfo* je) {
  const int count = je->frame.num_components;
  ScanRecord* const first = je->script.scan_info.data();
  ScanRecord* at = first;
  const auto add_luminance = [&](int Ss, int Se, int Ah, int Al) {
    at = xjpeg_fill_scans(at, 1, Ss, Se, Ah, Al);
  };
  const auto add_chrominance = [&](int Ah, int Al) {
    if (count == 1) return;
    for (const int component : {kCr, kCb}) at = xjpeg_fill_a_scan(at, component, 1, kLast, Ah, Al);
  };

  at = xjpeg_fill_dc_scans(at, count, 0, 1);
  add_luminance(1, kLastCoarse, 0, 2);
  add_chrominance(0, 1);
  add_luminance(kLastCoarse + 1, kLast, 0, 2);
  // Both luminance bands stopped at bit 2, which lets one scan refine 1 to 63 together. The Ah of
  // a refinement has to equal the Al of the scan before it: 2, then 1, then 0.
  add_luminance(1, kLast, 2, 1);
  at = xjpeg_fill_dc_scans(at, count, 1, 0);
  add_chrominance(1, 0);
  add_luminance(1, kLast, 1, 0);
  je->script.num_scans = at - first;
}

// Progressive AC scans may hold just one component, hence the fixed count of 1.
ScanRecord* xjpeg_fill_a_scan(ScanRecord* at, int32_t component, int32_t Ss, int32_t Se, int32_t Ah,
                              int32_t Al) {
  *at = {1, {component}, Ss, Se, Ah, Al};
  return at + 1;
}

ScanRecord* xjpeg_fill_scans(ScanRecord* at, int32_t count, int32_t Ss, int32_t Se, int32_t Ah,
                             int32_t Al) {
  for (int i = 0; i < count; ++i) at = xjpeg_fill_a_scan(at, i, Ss, Se, Ah, Al);
  return at;
}

ScanRecord* xjpeg_fill_dc_scans(ScanRecord* at, int32_t count, int32_t Ah, int32_t Al) {
  // `component_index` has room for `kMaxComponents` entries; a larger count gets separate DC scans
  // instead.
  if (count > kMaxComponents) return xjpeg_fill_scans(at, count, 0, 0, Ah, Al);
  *at = {count, {}, 0, 0, Ah, Al};
  for (int i = 0; i < count; ++i) at->component_index[i] = i;
  return at + 1;
}

void xjpeg_select_scan_parameters(JEInfo* je) {
  const ScanRecord& record = je->script.scan_info[je->master.scan_number];
  EncScan& scan = je->scan;
  scan.comps_in_scan = record.comps_in_scan;
  for (int i = 0; i < record.comps_in_scan; ++i) {
    // These point into the record's own `comp_info`. Entries past `comps_in_scan` keep their old
    // values, and `restart_interval` is left alone.
    scan.cur_comp_info[i] = &je->frame.comp_info[record.component_index[i]];
  }
  scan.Ss = record.Ss;
  scan.Se = record.Se;
  scan.Ah = record.Ah;
  scan.Al = record.Al;
}

// This cannot fail: no scan has larger MCUs than the first, which the set-up has checked.
void xjpeg_per_scan_setup(JEInfo* je) { __zem_jpeg_enc_setup_scan(je); }

}  // namespace xjpeg::enc
