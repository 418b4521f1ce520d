// The life of a decode record: creation, children, cancellation and destruction.
#include "decoder/frontend/dec_record.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "decoder/state/jpeg_info.h"
#include "platform/error.h"
#include "platform/io.h"
#include "platform/memory.h"
#include "platform/thread.h"

static_assert(sizeof(MidPoint) == XJPEG_MID_POINT_BYTES);

// The record takes 500 bytes on 32-bit Android, whose mutex is one word; glibc's is larger.
constexpr size_t kAndroidMutexBytes = 4;
static_assert(sizeof(void*) != 4 ||
              sizeof(DecInfo) - sizeof(pthread_mutex_t) == 500 - kAndroidMutexBytes);
static_assert(std::has_unique_object_representations_v<MidPoint>, "no hidden padding");

namespace xjpeg {
namespace {

// Guards every link between parents and children. One lock serves all records because either end of
// a link may go first, and it is held for a few stores at a time.
pthread_mutex_t family_mutex = PTHREAD_MUTEX_INITIALIZER;

// Lists of records grow from this many entries: a record mostly lends its state to a few tiles at
// a time, and has few children beyond its slots.
constexpr size_t kFirstEntries = 4;

// Appends `item` to the first `count` entries of `list`, widening it when it is full.
template <class T>
bool append(Buffer<T>& list, size_t& count, T item) {
  if (count == list.size()) {
    Buffer<T> wider;
    if (!wider.allocate(std::max(kFirstEntries, 2 * count))) return false;
    std::ranges::copy(list.span().first(count), wider.begin());
    list = std::move(wider);
  }
  list[count++] = item;
  return true;
}

// The children that found no free slot. Their parents cannot reach them through the slots, so a
// parent that goes first finds them here and makes them forget it. Under family_mutex.
struct Stray {
  DecInfo* child;
};
Buffer<Stray> strays;  // the first `stray_count` are in use
size_t stray_count = 0;

bool register_child(DecInfo& parent, DecInfo& child) {
  MutexLock lock(family_mutex);
  DecInfo** slot = std::ranges::find(parent.children, nullptr);
  if (slot == std::end(parent.children)) {
    if (!append(strays, stray_count, Stray{&child})) return false;
    child.child_index = 0;  // shared with the first child, as a stray keeps no slot
  } else {
    *slot = &child;
    child.child_index = static_cast<int32_t>(slot - parent.children);
    if (parent.child_count < INT32_MAX) ++parent.child_count;
  }
  child.parent = &parent;
  return true;
}

void leave_family(DecInfo& info) {
  MutexLock lock(family_mutex);
  const std::span listed = strays.span().first(stray_count);
  const auto kept_end = std::remove_if(listed.begin(), listed.end(), [&](const Stray& stray) {
    if (stray.child == &info) return true;
    if (stray.child->parent != &info) return false;
    stray.child->parent = nullptr;
    return true;
  });
  stray_count = static_cast<size_t>(kept_end - listed.begin());
  // A stray shares index 0 with the first child, whose slot it must leave alone.
  if (info.parent && info.parent->children[info.child_index] == &info) {
    info.parent->children[info.child_index] = nullptr;
  }
  for (DecInfo* child : info.children) {
    if (child) child->parent = nullptr;
  }
}

bool add_loan(Loans& loans, DecInfo& borrower) {
  return append(loans.lent, loans.count, Loan{&borrower});
}

// Under family_mutex.
void end_loan(DecInfo& borrower) {
  if (!borrower.kept_jpeg_info) return;
  Loans& loans = borrower.kept_jpeg_info->region.loans;
  const std::span lent = loans.lent.span().first(loans.count);
  const auto found = std::ranges::find(lent, &borrower, &Loan::borrower);
  if (found == lent.end()) return;  // its own
  *found = lent.back();
  --loans.count;
  borrower.kept_jpeg_info = nullptr;
}

void cancel_descendants(DecInfo& info) {
  store_shared(info.cancel, XJPEG_CANCELLED);
  for (DecInfo* child : info.children) {
    if (child) cancel_descendants(*child);
  }
}

void close_input(DecInfo& info) {
  if (!info.io) return;
  if (info.io->type == XJPEG_IO_OWNED_MEMORY && !info.borrows_input) {
    TOVEKDORV_OsFree(info.io->source);
  }
  TOVEKDORV_Close_IO(info.io);
}

template <class OpenInput>
DecInfo* create_record(PixelFormat format, DecOption option, OpenInput open_input) {
  DecInfoPtr info = make_blank_dec_info();
  set_decode_error(info ? XJPEG_ERROR_NONE : XJPEG_ERROR_OUT_OF_MEMORY);
  if (!info) return nullptr;
  info->io = open_input();
  if (!info->io) return nullptr;
  info->out_format = format;
  info->option = option;
  info->check_fn = TOVEKDORV_CheckFn;
  info->par_result = -1;
  return info.release();
}

// A new record that reads what `parent` reads.
DecInfo* reopen(const DecInfo& parent) {
  const IoRecord& io = *parent.io;
  if (io.type == XJPEG_IO_FILE) return nullptr;  // its position cannot be shared
  if (io.type == XJPEG_IO_STREAM) {
    return TOVEKDORV_CreateDecInfoWithStream(io.source, io.size, io.read, io.skip, io.rewind,
                                             parent.out_format, parent.option);
  }
  const void* source = io.type == XJPEG_IO_PATH ? io.path_copy : io.source;
  if (!source) return nullptr;
  return TOVEKDORV_CreateDecInfo(io.type, source, io.size, parent.out_format, parent.option);
}

bool inherit_region_map(const DecInfo& parent, DecInfo& child) {
  if ((parent.option & XJPEG_OPTION_REGION_MAP) && !lend_kept_state(parent, child)) return false;
  if (!parent.region_map_cell || *parent.region_map_cell == 0) return true;
  child.region_map_cell = make_owned<uint32_t>(*parent.region_map_cell).release();
  if (!child.region_map_cell) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return child.region_map_cell;
}

// Makes a child of a new record, which is destroyed when that fails.
DecInfo* adopt(DecInfo& parent, DecInfoPtr child) {
  if (!child) return nullptr;
  child->borrows_input =
      parent.io && is_in_memory(*parent.io) && child->io->source == parent.io->source;
  if (!inherit_region_map(parent, *child)) return nullptr;
  child->image_width = parent.image_width;
  child->image_height = parent.image_height;
  child->out_width = parent.out_width;
  child->out_height = parent.out_height;
  child->image_type = parent.image_type;
  child->partial = 1;
  if (!register_child(parent, *child)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return nullptr;
  }
  return child.release();
}

}  // namespace

void DestroyDecInfo::operator()(DecInfo* info) const {
  return_kept_state(*info);
  leave_family(*info);
  close_input(*info);
  const int32_t held = std::min<int32_t>(info->mid_point_count, XJPEG_MAX_MID_POINTS);
  for (int32_t i = 0; i < held; ++i) TOVEKDORV_OsFree(info->mid_points[i]);
  TOVEKDORV_OsFree(info->par_mid_point);
  TOVEKDORV_OsFree(info->progress);
  TOVEKDORV_OsFree(info->region_map_cell);
  TOVEKDORV_OsFree(info->rd_jobs);
  TOVEKDORV_OsFree(info);
}

DecInfoPtr make_blank_dec_info() {
  DecInfoPtr info(make_owned<DecInfo>().release());
  if (info) info->peer_block.mutex = PTHREAD_MUTEX_INITIALIZER;
  return info;
}

DecInfo* lender_of(const DecInfo& info) {
  DecInfo* owner = info.kept_jpeg_info ? info.kept_jpeg_info->dec_info : nullptr;
  return owner != &info ? owner : nullptr;
}

bool lend_kept_state(const DecInfo& lender, DecInfo& borrower) {
  MutexLock lock(family_mutex);
  JpegInfo* kept = lender.kept_jpeg_info;
  if (borrower.kept_jpeg_info == kept) return true;
  end_loan(borrower);
  if (!kept) return true;
  if (!add_loan(kept->region.loans, borrower)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
    return false;
  }
  borrower.kept_jpeg_info = kept;
  return true;
}

void return_kept_state(DecInfo& borrower) {
  MutexLock lock(family_mutex);
  end_loan(borrower);
}

void recall_loans(JpegInfo& ji) {
  MutexLock lock(family_mutex);
  Loans& loans = ji.region.loans;
  for (const Loan& loan : loans.lent.span().first(loans.count))
    loan.borrower->kept_jpeg_info = nullptr;
  loans.count = 0;
}

DecInfo* cancel_holder_of(const DecInfo& tile) {
  if (!tile.parent || tile.parent == &tile) return nullptr;  // callers of the band steps may do so
  if (DecInfo* lender = lender_of(tile)) return lender;
  return tile.band_child ? nullptr : tile.parent;
}

bool is_cancelled(const DecInfo& info) {
  if (load_shared(info.cancel) != 0) return true;
  // Only a child is sure to be decoded by one thread, whose kept state no other thread changes; the
  // threads of a band decode share their record and set its state under their lock.
  const DecInfo* holder = cancel_holder_of(info);
  return holder && is_cancelled(*holder);  // a tile of a tile answers to the record above both
}

void cancel_decode(DecInfo& info) {
  MutexLock lock(family_mutex);
  cancel_descendants(info);
}

}  // namespace xjpeg

using namespace xjpeg;

DecInfo* TOVEKDORV_CreateDecInfo(IoType type, const void* source, int32_t size, PixelFormat format,
                                 DecOption option) {
  return create_record(format, option, [&] { return TOVEKDORV_Open_IO(type, source, size); });
}

DecInfo* TOVEKDORV_CreateDecInfoWithStream(void* user, int32_t size, IoReadFn read, IoSkipFn skip,
                                           IoRewindFn rewind, PixelFormat format,
                                           DecOption option) {
  return create_record(format, option,
                       [&] { return TOVEKDORV_Open_Stream(user, read, skip, rewind, size); });
}

uint32_t TOVEKDORV_DestroyDecInfo(DecInfo* info) {
  set_decode_error(info ? XJPEG_ERROR_NONE : XJPEG_ERROR_NULL_ARGUMENT);
  if (!info) return 0;
  DestroyDecInfo{}(info);
  return 1;
}

uint32_t TOVEKDORV_DestroyInputBuffer(DecInfo* info) {
  if (!info || !info->io || info->io->type != XJPEG_IO_MEMORY || !info->io->source) return 0;
  TOVEKDORV_OsFree(std::exchange(info->io->source, nullptr));
  return 1;
}

DecInfo* DORVJ_CreateTemporaryDecInfo(DecInfo* parent, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t sample_size) {
  if (!parent || !parent->io) return nullptr;
  DecInfo* child = adopt(*parent, DecInfoPtr(reopen(*parent)));
  if (!child) return nullptr;
  child->sample_size = sample_size;
  child->rect_x = x;
  child->rect_y = y;
  child->rect_w = width;
  child->rect_h = height;
  return child;
}

DecInfo* TOVEKDORV_CreateRegionDecoderInstance(DecInfo* parent, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t sample_size) {
  return DORVJ_CreateTemporaryDecInfo(parent, x, y, width, height, sample_size);
}

DecInfo* DORVJ_CreateTemporaryDecInfoWithIIO(DecInfo* parent, IoType type, const void* source,
                                             int32_t size) {
  if (!parent) return nullptr;
  DecInfo* child = TOVEKDORV_CreateDecInfo(type, source, size, parent->out_format, parent->option);
  return adopt(*parent, DecInfoPtr(child));
}
