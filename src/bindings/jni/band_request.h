// A handle in a band decode, which lives from one native to the next for as long as the decode
// does.
#pragma once

#include "bindings/jni/request.h"
#include "xjpeg/bands.h"

namespace xjpeg::jni {

class BandRequest : public RequestLease {
 public:
  explicit BandRequest(jint handle) : RequestLease(handle, kAnyRecordHandle) {}

  // Passes on a status after which the caller may use the handle only if it is XJPEG_ITER_AGAIN.
  jint settle(IterStatus status) {
    if (status != XJPEG_ITER_AGAIN && !belongs_to_region_decoder()) consume();
    return status;
  }

  jint fail() { return settle(XJPEG_ITER_FAILED); }

  bool belongs_to_region_decoder() const { return kind() == kRegionHandle; }
};

}  // namespace xjpeg::jni
