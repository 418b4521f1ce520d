// Opening, binding and closing a decode handle.
#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/handle_table.h"
#include "platform/io.h"
#include "platform/memory.h"

using namespace xjpeg;

namespace {

// Readies a path source. On failure record.file may already be set; zem_dec_handle_open then
// closes the handle, which closes the file too.
bool open_file(DecHandle& record) {
  record.file = TOVEKDORV_OsFopen(static_cast<const char*>(record.source), "rb");
  if (!record.file) return false;
  // A positive size from the caller is taken as it stands, without measuring the file.
  if (record.size > 0) return true;
  const long size = TOVEKDORV_SeekFile(record.file, 0, SEEK_END);
  record.size = static_cast<int32_t>(size);
  // Three things must hold: the seek to the end worked, the length fits the 32-bit field, and the
  // position is back at the start for the first read. Where long has 64 bits, a length of
  // 3000000000 becomes -1294967296 in record.size, so the comparison fails.
  return size >= 0 && size == record.size && TOVEKDORV_SeekFile(record.file, 0, SEEK_SET) == 0;
}

// Covers both a null record and one without a holder, so callers that pass on an unchecked lookup
// need just one test.
DecInfo* dec_info_of(const DecHandle* record) {
  return record && record->holder ? record->holder->dec_info : nullptr;
}

void parse_header(DecHandle& record, DecInfo& info) {
  HeaderInfo header{};
  // Both binding functions test parse_result before they parse: a nonzero result is kept, while
  // zero lets the next call try again.
  record.parse_result = TOVEKDORV_Parser(&info, &header);
  record.width = static_cast<int32_t>(header.width);
  record.height = static_cast<int32_t>(header.height);
}

}  // namespace

DecInfoHolder* zem_create_dec_info(void) {
  Owned<DecInfoHolder> holder = make_owned<DecInfoHolder>();
  DecInfoPtr info = make_blank_dec_info();
  if (!holder || !info) return nullptr;
  // The blank IoRecord is a promise to the binding functions, which dereference info->io without a
  // test.
  info->io = make_owned<IoRecord>().release();
  if (!info->io) return nullptr;
  // Ownership passes on only after the last step that can fail; until then an early return frees
  // what was made.
  holder->dec_info = info.release();
  return holder.release();
}

void zem_destroy_dec_info(DecInfoHolder* holder) {
  if (!holder) return;
  if (DecInfo* info = holder->dec_info) {
    TOVEKDORV_DestroyJpegInfo(info);
    if (info->io) info->io->file = nullptr;  // the handle closes it
    TOVEKDORV_DestroyDecInfo(info);
  }
  TOVEKDORV_OsFree(holder);
}

// Returns 0 on failure. A path may come with size 0 and is then measured, but memory needs a
// positive size. The source is kept by address and not copied here.
int32_t zem_dec_handle_open(const void* source, int32_t size, IoType type) {
  const bool acceptable = type == XJPEG_IO_PATH || (type == XJPEG_IO_MEMORY && size > 0);
  if (!source || !acceptable) return 0;
  const int32_t handle = zem_dec_handle_create();
  DecHandle* record = zem_dec_handle_get_struct(handle);
  if (!record) return 0;

  record->source_type = type;
  record->source = const_cast<void*>(source);
  record->size = size;
  // A missing holder thus stands for either failure, an unopened file or a lack of memory, and one
  // test below handles both.
  if (type == XJPEG_IO_MEMORY || open_file(*record)) record->holder = zem_create_dec_info();
  if (record->holder) return handle;
  zem_dec_handle_close(handle);
  return 0;
}

uint32_t zem_dec_handle_close(int32_t handle) {
  DecHandle* record = zem_dec_handle_get_struct(handle);
  if (!record) return 0;
  // The decode record goes before the file it shares, and the handle last, because record is read
  // until then.
  zem_destroy_dec_info(record->holder);
  TOVEKDORV_OsFclose(record->file);
  return zem_dec_handle_destory(handle);
}

void __zem_codec_ctrl_set_dec_info(DecHandle* record, PixelFormat format, DecOption option) {
  DecInfo* info = dec_info_of(record);
  if (!info) return;
  info->out_format = format;
  info->option = option;

  IoRecord& io = *info->io;
  if (io.type == XJPEG_IO_OWNED_MEMORY) return;  // the handle's stream, since copied into memory
  io.type = record->source_type;
  io.source = record->source;
  io.file = record->file;
  io.size = record->size;
  io.position = 0;
  io.window_size = XJPEG_IO_WINDOW_SIZE;
  io.read = record->stream_read;
  io.skip = record->stream_skip;
  io.rewind = record->stream_rewind;
  // Only the first binding reads the caller's path, which need not live longer. Without the copy
  // the record still decodes, but can have no children.
  if (io.type == XJPEG_IO_PATH && io.source && !io.path_copy) copy_path(io);
}

DecInfo* zem_set_decinfo_from_handle(DecHandle* record, PixelFormat format) {
  DecInfo* info = dec_info_of(record);
  if (!info) return nullptr;
  // The option comes from the holder, so it replaces whatever was set on the DecInfo itself since
  // the last binding.
  __zem_codec_ctrl_set_dec_info(record, format, record->holder->option);
  // A stream is left unparsed here; zem_get_decinfo_from_handle parses it on request.
  if (!record->parse_result && record->source_type != XJPEG_IO_STREAM) parse_header(*record, *info);
  return info;
}

DecInfo* zem_get_decinfo_from_handle(DecHandle* record) {
  DecInfo* info = dec_info_of(record);
  if (!info) return nullptr;
  info->out_format = record->out_format;
  const IoRecord& io = *info->io;
  // Before the first binding the IoRecord is blank and there is nothing to parse. A stream may
  // have a null source, so its read function counts as well.
  const bool bound = io.source || io.read;
  if (bound && !record->parse_result && io.type != XJPEG_IO_OWNED_MEMORY) {
    parse_header(*record, *info);
  }
  return info;
}

int32_t TOVEKDORV_OpenDecHandle(const void* source, int32_t size, IoType type) {
  return zem_dec_handle_open(source, size, type);
}

DecInfo* TOVEKDORV_SetDecInfoFromHandle(int32_t handle, PixelFormat format) {
  DecHandle* record = zem_dec_handle_get_struct(handle);
  // The handle remembers the format because zem_get_decinfo_from_handle writes it back into the
  // DecInfo on each call.
  if (record) record->out_format = format;
  return zem_set_decinfo_from_handle(record, format);
}

DecInfo* TOVEKDORV_GetDecInfoFromHandle(int32_t handle) {
  return zem_get_decinfo_from_handle(zem_dec_handle_get_struct(handle));
}

uint32_t TOVEKDORV_CloseDecHandle(int32_t handle) { return zem_dec_handle_close(handle); }
