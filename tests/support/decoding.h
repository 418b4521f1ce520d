// Running the library's decoder from a test, into buffers of exactly the stated size.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pixel/format.h"
#include "support/files.h"
#include "support/guarded_buffer.h"
#include "support/jpeg_fixture.h"
#include "support/memory_stream.h"
#include "xjpeg/xjpeg.h"

namespace xjpeg::testing {

inline constexpr PixelFormat kOutputFormats[] = {
    XJPEG_RGBA8888, XJPEG_BGRA8888, XJPEG_ARGB8888, XJPEG_RGB565, XJPEG_RGB565_ALT,
    XJPEG_GRAY8,    XJPEG_I420,     XJPEG_I422,     XJPEG_I440,   XJPEG_I444,
    XJPEG_YUYV,     XJPEG_NV21,     XJPEG_NV12};

enum class InputKind { kMemory, kPath, kFile, kStream };
inline constexpr InputKind kInputKinds[] = {InputKind::kMemory, InputKind::kPath, InputKind::kFile,
                                            InputKind::kStream};

// A decode record over its own copy of a file. Memory input ends at a guard page, and a stream
// delivers short reads.
class Record {
 public:
  explicit Record(const Bytes& jpeg, PixelFormat format = XJPEG_RGBA8888, DecOption option = 0,
                  InputKind kind = InputKind::kMemory);
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record();

  DecInfo* get() const { return info_; }
  DecInfo* operator->() const { return info_; }

  // Makes the next decodes partial ones.
  void select(Rect rect);

  // What `call` writes into a guarded buffer for `size` pixels; nothing unless it returns 1.
  std::optional<Bytes> into(Size size, const std::function<int(uint8_t*)>& call,
                            uint8_t fill = GuardedBuffer::kDefaultFill) const;

  // TOVEKDORV_DecodeJPEG, into a buffer for the selected rectangle if there is one.
  std::optional<Bytes> decode(Size size, uint8_t fill = GuardedBuffer::kDefaultFill) const;

  // TOVEKDORV_DecodeRegion.
  std::optional<Bytes> decode_region(Size whole, Rect rect, int sample_size) const;

 private:
  std::optional<GuardedBuffer> memory_;
  std::optional<TempFile> temp_file_;
  std::optional<MemoryStream> stream_;
  std::FILE* file_ = nullptr;
  DecInfo* info_ = nullptr;
};

// One kind of JPEG file, with a name for failure messages.
struct FileKind {
  std::string name;
  JpegOptions options;
};

// Every colour space, sampling and scan structure that the decoder takes, at the given size.
std::vector<FileKind> file_kinds(Size size);

// The rectangle of the first plane of a picture whose pixels there have `pixel_bytes` bytes.
Bytes crop(const Bytes& pixels, int width, int pixel_bytes, Rect rect);

// The mean absolute difference of two buffers of one size.
double mean_difference(const Bytes& a, const Bytes& b);

}  // namespace xjpeg::testing
