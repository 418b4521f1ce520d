// Looks for the JPEG stream that a TIFF file embeds, loading one directory at a time.
#include "decoder/frontend/exif_reader.h"
#include "decoder/frontend/tiff.h"
#include "syntax/exif_tags.h"

namespace xjpeg {
namespace {

using namespace tiff;

// Reads one directory and recurses into the sub-directories that its entries name. Each stream
// offset it meets overwrites the one before in info_, so the last one wins.
class EmbeddedJpegSearch {
 public:
  EmbeddedJpegSearch(DecInfo& info, SourceReader& reader, uint32_t length, bool little_endian)
      : info_(info), reader_(reader), length_(length), little_endian_(little_endian) {}

  // Returns the link of the directory at file offset `ifd`, or 0.
  uint32_t read_directory(uint32_t ifd) {
    // One budget serves the whole recursion, and a directory counts against it even if it then
    // fails to load.
    if (directories_left_ == 0) return 0;
    --directories_left_;
    const auto count = load(ifd, kCountBytes);
    if (!count) return 0;
    uint32_t size = kCountBytes + view(count).u16(0) * kEntryBytes;
    // The link is loaded only where the file has room for it, so a directory that ends the file
    // without one is still read. Three entries of 12 bytes make 38 bytes, or 42 with the link.
    if (uint64_t{ifd} + size + kLinkBytes <= length_) size += kLinkBytes;
    const auto directory = load(ifd, size);
    const auto visit = [this](const Entry& entry) { return read_entry(entry); };
    return walk_ifd(view(directory), 0, visit).value_or(0);
  }

 private:
  bool read_entry(const Entry& entry) {
    uint32_t value = entry.first_value();
    if (entry.tag() == kJpegOffset && value <= INT32_MAX) {
      info_.stream_offset = static_cast<int32_t>(value);
    }
    if (entry.tag() != kSubIfds) return true;
    // With a count of 1 the entry holds the directory's offset itself; otherwise its value says
    // where a list of offsets lies.
    if (entry.count() != 1) {  // only the first of a list is followed
      const auto first = load(value, sizeof value);
      if (!first) return false;
      value = view(first).u32(0);
    }
    // The sub-directory's own link is dropped, and a failure to read it is not reported to the
    // parent's walk.
    read_directory(value);
    return true;
  }

  // Empty unless the file has all these bytes.
  Buffer<uint8_t> load(uint32_t offset, uint32_t size) {
    Buffer<uint8_t> bytes;
    // The 64-bit sum cannot wrap, and testing it first means that a size beyond the end of the
    // file allocates nothing.
    const bool loaded = uint64_t{offset} + size <= length_ && bytes.allocate(size) &&
                        reader_.seek(offset) && reader_.read(bytes.span());
    return loaded ? std::move(bytes) : Buffer<uint8_t>{};
  }

  Block view(const Buffer<uint8_t>& bytes) const { return {bytes.span(), little_endian_}; }

  DecInfo& info_;
  SourceReader& reader_;
  uint32_t length_;
  bool little_endian_;
  int directories_left_ = 16;  // sub-directories may point at each other
};

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

uint32_t DORVJ_ReadTiffIFDInfo(DecInfo* info, SourceReader* reader, uint32_t ifd, uint32_t length,
                               uint32_t little_endian, uint32_t) {
  // The search seeks by file offset, so the window's offset is added first.
  const uint64_t offset = uint64_t{reader->window_offset()} + ifd;
  if (offset + kCountBytes > reader->consumed) return 0;
  return EmbeddedJpegSearch(*info, *reader, length, little_endian != 0)
      .read_directory(static_cast<uint32_t>(offset));
}

uint32_t DORVJ_ReadTiffInfo(DecInfo* info, SourceReader* reader, uint32_t, uint32_t length,
                            uint32_t unused) {
  if (length < kHeaderBytes || !reader->ensure(kHeaderBytes)) return 0;
  const auto header = Block::open(reader->unread());
  if (!header || header->first_ifd() >= length) return 0;
  // The result is dropped, so 1 says that the header was usable, not that a stream was found.
  DORVJ_ReadTiffIFDInfo(info, reader, header->first_ifd(), length, header->little_endian, unused);
  return 1;
}
