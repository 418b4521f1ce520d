// The life of an encoder record: creation, set-up and release.
#pragma once

#include <memory>

#include "encoder/log.h"
#include "encoder/state.h"

namespace xjpeg::enc {

inline constexpr Failure kBadSize{"invalid Image size", 2661};

constexpr bool is_encodable_side(int32_t side) {
  return side >= 1 && side <= XJPEG_ENCODE_MAX_SIDE;
}

// A record ready for its header, or null. It writes nothing and reads no pixel. `tables` may be
// null. To end it, call __zem_jpeg_enc_release_mem and then TOVEKDORV_OsFree.
XJPEG_API JEInfo* __zem_jpeg_enc_initiaize(const RawInfo* raw, const SinkDesc* sink,
                                           const EncOption* opt, const EncTableSet* tables);

// Checks a new record's picture and builds its tables, buffers and first scan. Returns 1 or 0.
XJPEG_API int __zem_jpeg_enc_initail_setup(JEInfo* je);

// Fills one component and raises the frame's largest sampling factors to its own. Returns 1.
XJPEG_API int __zem_jpeg_enc_set_component_info(JEInfo* je, uint32_t index, uint32_t id, uint32_t h,
                                                uint8_t v, uint8_t quant_table, uint8_t dc_table,
                                                uint8_t ac_table);

// Frees all that the record owns. The buffer of a memory sink is not part of that.
XJPEG_API void __zem_jpeg_enc_release_mem(JEInfo* je);

// Frees the rows of column mode, if there are any.
void release_column_rows(ColumnMode& columns);

struct ReleaseEncoder {
  void operator()(JEInfo* je) const {
    __zem_jpeg_enc_release_mem(je);
    DestroyAndFree()(je);
  }
};
using Encoder = std::unique_ptr<JEInfo, ReleaseEncoder>;

}  // namespace xjpeg::enc
