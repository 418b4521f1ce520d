/* Tables of call counts and times for profiling, and a report of the decoder's call tree.
 *
 * The library records nothing itself: a profiler finds a method's record with jpeg_get_index and
 * adds to it. Nothing here is locked, and no pointer may be NULL. */
#ifndef XJPEG_STATS_H_
#define XJPEG_STATS_H_

#include <stdint.h>

#include "xjpeg/api.h"

enum {
  XJPEG_STAT_MAX_METHODS = 1024,
  XJPEG_STAT_NAME_BYTES = 128, /* longer names are cut to fit, when stored and when looked up */
  XJPEG_STAT_FILE_NAME_BYTES = 512
};

typedef struct MethodStat {
  int32_t time; /* microseconds; the queries and the report give whole milliseconds */
  int32_t calls;
  char name[XJPEG_STAT_NAME_BYTES];
} MethodStat;

typedef struct StatInfo {
  char file_name[XJPEG_STAT_FILE_NAME_BYTES];
  int32_t width;
  int32_t height;
  int32_t sample_size;
  int32_t dec_width;
  int32_t dec_height;
  int32_t count; /* records in use */
  MethodStat methods[XJPEG_STAT_MAX_METHODS];
} StatInfo;

/* ---- Filling a table ---- */

/* Clears the whole table. */
XJPEG_API void jpeg_set_stat_info(StatInfo* info);

/* Describes the decode that the table measures. Returns `info`. */
XJPEG_API StatInfo* jpeg_set_argument(StatInfo* info, const char* file_name, int32_t width,
                                      int32_t height, int32_t sample_size, int32_t dec_width,
                                      int32_t dec_height);

/* The index of the record of `name`, which is appended if need be; -1 when that finds no room. */
XJPEG_API int32_t jpeg_get_index(StatInfo* info, const char* name);

/* Sorts the records by time, longest first, in the order of sort_func (-1, 0 or 1). */
XJPEG_API void jpeg_stat_sort(StatInfo* info);
XJPEG_API int32_t sort_func(const MethodStat* a, const MethodStat* b);

enum {
  XJPEG_STAT_MISMATCH = -1, /* the tables do not list the same names in the same order */
  XJPEG_STAT_COPIED = 0,    /* `dst` had no record and is now a copy of `src` */
  XJPEG_STAT_ADDED = 1
};

/* Adds the times and calls of `src` to `dst`. A mismatch changes nothing. */
XJPEG_API int32_t accumulate_stat_info(StatInfo* dst, const StatInfo* src);

/* ---- Queries ----
 *
 * Times are in milliseconds. `n` counts the matching records from 0, in table order. Where there
 * is no such record a number is -1 and a name NULL; names point into the table. */

XJPEG_API int32_t get_method_time(const StatInfo* info, const char* name);
XJPEG_API int32_t get_method_call_times(const StatInfo* info, const char* name);

XJPEG_API int32_t get_method_num_of_prefix(const StatInfo* info, const char* prefix);
XJPEG_API int32_t get_method_time_prefix(const StatInfo* info, const char* prefix, uint32_t n);
XJPEG_API const char* get_method_name_prefix(const StatInfo* info, const char* prefix, uint32_t n);

XJPEG_API int32_t get_method_num_of_postfix(const StatInfo* info, const char* suffix);
XJPEG_API int32_t get_method_time_postfix(const StatInfo* info, const char* suffix, uint32_t n);
XJPEG_API const char* get_method_name_postfix(const StatInfo* info, const char* suffix, uint32_t n);

/* Reverses `text` in place and returns it. */
XJPEG_API char* reverse_string(char* text);

/* ---- Reports, written to the log ---- */

/* The decoder's methods that have calls, as a tree, with their share of TOVEKDORV_DecodeJPEG's
 * time (0 when that is missing or under a millisecond). An empty table logs nothing. */
XJPEG_API void jpeg_print_dorv_info(const StatInfo* info);
XJPEG_API void stat_acc_print_dorv_info(const StatInfo* info);

/* These reports are empty; they are exported for the callers that link against them. */
XJPEG_API void jpeg_print_stat_simple_info(const StatInfo* info);
XJPEG_API void jpeg_print_stat_all_info(const StatInfo* info);
XJPEG_API void jpeg_print_stat_simple_dorv_info(const StatInfo* info);
XJPEG_API void stat_acc_print_simple_info(const StatInfo* info);
XJPEG_API void stat_acc_print_all_info(const StatInfo* info);
XJPEG_API void stat_acc_print_simple_dorv_info(const StatInfo* info);

/* ---- The process-wide table, and the functions above applied to it ---- */

XJPEG_API StatInfo jsInfo;

XJPEG_API void stat_set_info(void);
XJPEG_API void stat_set_argument(const char* file_name, int32_t width, int32_t height,
                                 int32_t sample_size, int32_t dec_width, int32_t dec_height);

/* Adds jsInfo to `dst`, with the results of accumulate_stat_info. */
XJPEG_API int32_t stat_accumulate(StatInfo* dst);

/* Logs what stat_set_argument stored. */
XJPEG_API void stat_print_argument(void);

XJPEG_API void stat_print_dorv_info(void);
XJPEG_API void stat_print_simple_info(void);
XJPEG_API void stat_print_all_info(void);
XJPEG_API void stat_print_simple_dorv_info(void);

#endif
