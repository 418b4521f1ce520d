// The process-wide table of decode handles.
#include "decoder/frontend/handle_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/memory.h"
#include "platform/thread.h"

using namespace xjpeg;

namespace {

// Held for the whole of each table operation, so two creators cannot claim the same free entry. It
// guards the entries only: a record handed out by kGet is used after the mutex has been released.
pthread_mutex_t table_mutex = PTHREAD_MUTEX_INITIALIZER;
DecHandle* table[1 + XJPEG_MAX_DEC_HANDLES];  // entry 0 stays empty: handle 0 means failure

bool create_entry(int32_t& handle) {
  DecHandle** entry = std::find(table + 1, std::end(table), nullptr);
  if (entry == std::end(table)) return false;
  *entry = make_owned<DecHandle>().release();
  // A failed allocation has stored null, which the entry held before, so it simply stays free.
  if (!*entry) return false;
  handle = static_cast<int32_t>(entry - table);
  return true;
}

}  // namespace

uint32_t __zem_dec_handle_contorl(int32_t handle, int32_t* out_handle, DecHandle** out_record,
                                  HandleOperation operation) {
  const bool in_table = handle >= 1 && handle <= XJPEG_MAX_DEC_HANDLES;
  MutexLock lock(table_mutex);
  switch (operation) {
    case HandleOperation::kCreate:
      return create_entry(*out_handle);
    case HandleOperation::kGet:
      if (in_table) *out_record = table[handle];
      // An entry in range that is free still counts as success, with a null record.
      return in_table;
    case HandleOperation::kDestroy:
      if (!in_table || !table[handle]) return 0;
      // Clearing the entry makes its number free for the next kCreate and lets a second kDestroy
      // of the same handle return 0.
      TOVEKDORV_OsFree(std::exchange(table[handle], nullptr));
      return 1;
  }
  return 0;
}

int32_t zem_dec_handle_create(void) {
  int32_t handle = 0;
  __zem_dec_handle_contorl(0, &handle, nullptr, HandleOperation::kCreate);
  return handle;
}

DecHandle* zem_dec_handle_get_struct(int32_t handle) {
  DecHandle* record = nullptr;
  __zem_dec_handle_contorl(handle, nullptr, &record, HandleOperation::kGet);
  return record;
}

uint32_t zem_dec_handle_destory(int32_t handle) {
  return __zem_dec_handle_contorl(handle, nullptr, nullptr, HandleOperation::kDestroy);
}
