// Filling, merging, sorting and querying tables of method statistics.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "xjpeg/stats.h"

namespace xjpeg {
namespace {

// Times are recorded in microseconds and reported in milliseconds; the integer division drops the
// rest, so 1999 is reported as 1.
constexpr int32_t kMicrosecondsPerMillisecond = 1000;
constexpr int32_t kNotFound = -1;

// Callers write into the table, so its count is not taken on trust.
size_t used(const StatInfo& info) {
  // A count of -3 reads as an empty table and one past the end as a full one, so loops over the
  // records stay inside the array.
  return std::clamp<int32_t>(info.count, 0, XJPEG_STAT_MAX_METHODS);
}

std::span<const MethodStat> records(const StatInfo& info) { return {info.methods, used(info)}; }

// As much of `text` as a field of `bytes` holds beside its terminator.
std::string_view cut(const char* text, size_t bytes) { return {text, strnlen(text, bytes - 1)}; }

std::string_view name_of(const MethodStat& record) { return cut(record.name, sizeof record.name); }

template <size_t kBytes>
void store_text(char (&field)[kBytes], const char* text) {
  // The length is at most kBytes - 1, which leaves room for the terminator. memmove allows the
  // text to overlap the field, as when a record's own name is passed in.
  const size_t length = cut(text, kBytes).size();
  std::memmove(field, text, length);
  field[length] = '\0';
}

auto named(const char* name) {
  // The sought name is cut to the limit for names, as a stored one is, so an overlong name finds
  // its record again. The view points into the caller's text and must not outlive it.
  return [kept = cut(name, XJPEG_STAT_NAME_BYTES)](const MethodStat& record) {
    return name_of(record) == kept;
  };
}

auto starting_with(std::string_view prefix) {
  return [=](const MethodStat& record) { return name_of(record).starts_with(prefix); };
}

auto ending_with(std::string_view suffix) {
  // The comparison sees the name as stored: one that was cut to fit has lost its ending and no
  // longer matches by it.
  return [=](const MethodStat& record) { return name_of(record).ends_with(suffix); };
}

// The record that is the n-th to match, or null.
template <class Matches>
const MethodStat* find(const StatInfo& info, Matches matches, uint32_t n = 0) {
  for (const MethodStat& record : records(info)) {
    // Only a match reaches the decrement. With n = 2 and matches at records 1, 4 and 6, n falls to
    // 1, then 0, and record 6 is returned.
    if (matches(record) && n-- == 0) return &record;
  }
  return nullptr;
}

template <class Matches>
int32_t count(const StatInfo& info, Matches matches) {
  const auto all = records(info);
  return static_cast<int32_t>(std::count_if(all.begin(), all.end(), matches));
}

int32_t milliseconds(const MethodStat* record) {
  return record ? record->time / kMicrosecondsPerMillisecond : kNotFound;
}

const char* name_or_null(const MethodStat* record) { return record ? record->name : nullptr; }

// 32 bits of microseconds last 35 minutes; a total beyond that stays at the limit.
void add_saturating(int32_t& total, int32_t amount) {
  // The sum is formed in 64 bits, so it cannot overflow before it is clamped.
  total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + amount, INT32_MIN, INT32_MAX));
}

// Names must agree in order too, so sorting only one of two equal tables can make them differ.
bool same_methods(const StatInfo& a, const StatInfo& b) {
  return a.count == b.count &&
         std::equal(a.methods, a.methods + used(a), b.methods,
                    [](const auto& x, const auto& y) { return name_of(x) == name_of(y); });
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void jpeg_set_stat_info(StatInfo* info) { std::memset(info, 0, sizeof *info); }

StatInfo* jpeg_set_argument(StatInfo* info, const char* file_name, int32_t width, int32_t height,
                            int32_t sample_size, int32_t dec_width, int32_t dec_height) {
  store_text(info->file_name, file_name);
  info->width = width;
  info->height = height;
  info->sample_size = sample_size;
  info->dec_width = dec_width;
  info->dec_height = dec_height;
  return info;
}

// Finds the record or appends it. A new record takes over the time and calls already in its slot,
// which are zero after jpeg_set_stat_info.
int32_t jpeg_get_index(StatInfo* info, const char* name) {
  if (const MethodStat* record = find(*info, named(name))) {
    return static_cast<int32_t>(record - info->methods);
  }
  // The lookup comes first, so a full table still answers for names it holds. A negative count
  // looks empty to the lookup and has to be stopped here, before it serves as an index.
  if (info->count < 0 || info->count >= XJPEG_STAT_MAX_METHODS) return kNotFound;
  store_text(info->methods[info->count].name, name);
  return info->count++;
}

int32_t sort_func(const MethodStat* a, const MethodStat* b) {
  // Longest time first. For times 5 and 9 this gives 1 - 0 = 1, which puts the 9 ahead; unlike a
  // subtraction of the times, it cannot overflow.
  return (a->time < b->time) - (a->time > b->time);
}

void jpeg_stat_sort(StatInfo* info) {
  // Indices and name pointers obtained earlier may stand for other methods afterwards, and records
  // of equal time end up in no particular order.
  std::qsort(info->methods, used(*info), sizeof(MethodStat), [](const void* a, const void* b) {
    return sort_func(static_cast<const MethodStat*>(a), static_cast<const MethodStat*>(b));
  });
}

int32_t accumulate_stat_info(StatInfo* dst, const StatInfo* src) {
  if (dst->count == 0) {
    std::memmove(dst, src, sizeof *dst);
    return XJPEG_STAT_COPIED;
  }
  // Checked before anything is added, so a mismatch leaves the destination as it was.
  if (!same_methods(*dst, *src)) return XJPEG_STAT_MISMATCH;
  for (size_t i = 0; i < used(*dst); ++i) {
    add_saturating(dst->methods[i].time, src->methods[i].time);
    add_saturating(dst->methods[i].calls, src->methods[i].calls);
  }
  return XJPEG_STAT_ADDED;
}

int32_t get_method_time(const StatInfo* info, const char* name) {
  return milliseconds(find(*info, named(name)));
}

int32_t get_method_call_times(const StatInfo* info, const char* name) {
  const MethodStat* record = find(*info, named(name));
  return record ? record->calls : kNotFound;
}

int32_t get_method_num_of_prefix(const StatInfo* info, const char* prefix) {
  return count(*info, starting_with(prefix));
}

int32_t get_method_time_prefix(const StatInfo* info, const char* prefix, uint32_t n) {
  // Matches are counted from 0 in table order, so after jpeg_stat_sort n = 0 is the slowest match.
  return milliseconds(find(*info, starting_with(prefix), n));
}

const char* get_method_name_prefix(const StatInfo* info, const char* prefix, uint32_t n) {
  return name_or_null(find(*info, starting_with(prefix), n));
}

int32_t get_method_num_of_postfix(const StatInfo* info, const char* suffix) {
  return count(*info, ending_with(suffix));
}

int32_t get_method_time_postfix(const StatInfo* info, const char* suffix, uint32_t n) {
  return milliseconds(find(*info, ending_with(suffix), n));
}

const char* get_method_name_postfix(const StatInfo* info, const char* suffix, uint32_t n) {
  return name_or_null(find(*info, ending_with(suffix), n));
}

char* reverse_string(char* text) {
  std::reverse(text, text + std::strlen(text));
  return text;
}
