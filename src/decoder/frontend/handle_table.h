// The records behind a decode handle, and the steps of the handle API.
#pragma once

#include <cstdint>
#include <cstdio>

#include "xjpeg/api.h"
#include "xjpeg/dec_handle.h"

struct DecInfoHolder {
  DecOption option;   // given to the record at each binding
  DecInfo* dec_info;  // owned
  uint32_t spare;
};

// A caller that holds this record may turn it into a stream by filling in type, user value, size
// and callbacks before binding.
struct DecHandle {
  IoType source_type;
  FILE* file;    // owned; the bound input record only borrows it
  void* source;  // the caller's path, buffer or user value
  int32_t size;
  PixelFormat out_format;
  int32_t width;  // as of the last parse
  int32_t height;
  uint32_t parse_result;  // not 0 once the header has been parsed
  DecInfoHolder* holder;  // owned
  IoReadFn stream_read;
  IoSkipFn stream_skip;
  IoRewindFn stream_rewind;
};

namespace xjpeg {
enum class HandleOperation : uint32_t { kCreate = 0, kGet = 1, kDestroy = 2 };
}

// The table. kCreate puts a cleared record into the lowest free entry and reports its number; kGet
// reports an entry, null when it is free; kDestroy frees an entry's record, but not what that owns.
// Returns 1 or 0.
XJPEG_API uint32_t __zem_dec_handle_contorl(int32_t handle, int32_t* out_handle,
                                            DecHandle** out_record,
                                            xjpeg::HandleOperation operation);

// Its three operations. They fail with 0 or null.
XJPEG_API int32_t zem_dec_handle_create(void);
XJPEG_API DecHandle* zem_dec_handle_get_struct(int32_t handle);
XJPEG_API uint32_t zem_dec_handle_destory(int32_t handle);

// A holder with a cleared DecInfo and input record, or null; and its release, which ignores null.
XJPEG_API DecInfoHolder* zem_create_dec_info(void);
XJPEG_API void zem_destroy_dec_info(DecInfoHolder* holder);

// Points the holder's input record at the handle's source, and sets format and options.
XJPEG_API void __zem_codec_ctrl_set_dec_info(DecHandle* record, PixelFormat format,
                                             DecOption option);

// The bodies of the four functions in xjpeg/dec_handle.h.
XJPEG_API int32_t zem_dec_handle_open(const void* source, int32_t size, IoType type);
XJPEG_API DecInfo* zem_set_decinfo_from_handle(DecHandle* record, PixelFormat format);
XJPEG_API DecInfo* zem_get_decinfo_from_handle(DecHandle* record);
XJPEG_API uint32_t zem_dec_handle_close(int32_t handle);
