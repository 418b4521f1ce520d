// Which scans a progressive picture is written in.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// Gives the record its script: ten scans for a colour picture, six for a grey one.
XJPEG_API void xjpeg_simple_progression(JEInfo* je);

// These write scans from `at` on and return the place after them: one scan of one component; the
// same scan for each of the first `count` components; their DC scan, interleaved where it can be.
XJPEG_API ScanRecord* xjpeg_fill_a_scan(ScanRecord* at, int32_t component, int32_t Ss, int32_t Se,
                                        int32_t Ah, int32_t Al);
XJPEG_API ScanRecord* xjpeg_fill_scans(ScanRecord* at, int32_t count, int32_t Ss, int32_t Se,
                                       int32_t Ah, int32_t Al);
XJPEG_API ScanRecord* xjpeg_fill_dc_scans(ScanRecord* at, int32_t count, int32_t Ah, int32_t Al);

// Makes scan `master.scan_number` of the script the current one.
XJPEG_API void xjpeg_select_scan_parameters(JEInfo* je);

// Lays out its MCUs.
XJPEG_API void xjpeg_per_scan_setup(JEInfo* je);

}  // namespace xjpeg::enc
