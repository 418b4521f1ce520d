// How a JPEG that Java passes becomes a request.
#include "bindings/jni/jpeg_source.h"

#include <cstring>

#include "bindings/jni/input_file.h"
#include "platform/memory.h"

namespace xjpeg::jni {
namespace {

// The byte count goes to the decoder as an int32. A file opened by path passes 0 here, since its
// source is a name and not a block. A null result is logged once, in the wording of the policy, so
// callers just pass it on.
RequestPtr create(const InputPolicy& policy, IoType type, const void* source, size_t size,
                  PixelFormat format, DecOption option) {
  RequestPtr request(
      TOVEKDORV_CreateDecInfo(type, source, static_cast<int32_t>(size), format, option));
  if (!request) policy.no_record.log();
  return request;
}

Owned<uint8_t> allocate(const InputPolicy& policy, size_t size) {
  Owned<uint8_t> block(static_cast<uint8_t*>(TOVEKDORV_OsMalloc(size)));
  if (!block) policy.no_memory.log();
  return block;
}

}  // namespace

// A null Java path leaves `path_` empty and so takes the array branch, with an empty range.
RequestPtr JpegSource::open(const InputPolicy& policy, PixelFormat format, DecOption option) const {
  return path_ ? open_file(policy, format, option) : open_array(policy, format, option);
}

RequestPtr JpegSource::open_file(const InputPolicy& policy, PixelFormat format,
                                 DecOption option) const {
  const int32_t size = getFileSize(path());
  if (size == 0) return nullptr;
  // A file exactly at the limit is decoded from its path. With kFactoryFileLimit, 20971519 bytes
  // are read whole and 20971520 are not; the default limit of 0 sends a file of any positive size
  // by path.
  if (size >= policy.read_files_below) {
    return create(policy, XJPEG_IO_PATH, path(), 0, format, option);
  }

  Owned<uint8_t> copy = allocate(policy, size);
  const InputFile file(path());
  if (!copy || !file) return nullptr;
  if (!file.read_start({copy.get(), static_cast<size_t>(size)})) {
    policy.short_read.log();
    return nullptr;
  }
  RequestPtr request = create(policy, XJPEG_IO_MEMORY, copy.get(), size, format, option);
  // The record was created over the address of this block, so the block must last as long as the
  // request. Only an existing request takes it over; otherwise `copy` frees it on return.
  if (request) request->jni_input = copy.release();
  return request;
}

RequestPtr JpegSource::open_array(const InputPolicy& policy, PixelFormat format,
                                  DecOption option) const {
  // There is nothing to copy of an empty range, which the decoder refuses.
  if (!policy.outlives_call || bytes_.empty()) {
    // Without a copy the request works on the pinned elements themselves, so this JpegSource must
    // outlive it.
    return create(policy, XJPEG_IO_MEMORY, bytes_.data(), bytes_.size(), format, option);
  }
  Owned<uint8_t> copy = allocate(policy, bytes_.size());
  if (!copy) return nullptr;
  std::memcpy(copy.get(), bytes_.data(), bytes_.size());
  RequestPtr request = create(policy, XJPEG_IO_MEMORY, copy.get(), bytes_.size(), format, option);
  if (request) request->jni_input_copy = copy.release();
  return request;
}

bool JpegSource::parse(DecInfo& info) const {
  // A header that reads well but gives an empty size fails too, under its own message. The two
  // messages below are for a header that cannot be read, and only the one for a file can name its
  // source.
  if (read_header(info)) return !image_size(info).empty() || refuse("Parsing Error");
  if (!path_) return refuse("Buffered input isn't a jpeg file");
  log_error(kFactoryTag, "File : %s isn't a jpeg file", path());
  return false;
}

}  // namespace xjpeg::jni
