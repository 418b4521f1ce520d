// The process-wide statistics table.

#include "platform/log.h"
#include "xjpeg/stats.h"

using xjpeg::kStatTag;
using xjpeg::log_info;

StatInfo jsInfo;

void stat_set_info() { jpeg_set_stat_info(&jsInfo); }

void stat_set_argument(const char* file_name, int32_t width, int32_t height, int32_t sample_size,
                       int32_t dec_width, int32_t dec_height) {
  jpeg_set_argument(&jsInfo, file_name, width, height, sample_size, dec_width, dec_height);
}

int32_t stat_accumulate(StatInfo* dst) { return accumulate_stat_info(dst, &jsInfo); }

void stat_print_argument() {
  log_info(kStatTag, "file : %s\n", jsInfo.file_name);
  log_info(kStatTag, "resolution  : %d x %d\n", jsInfo.width, jsInfo.height);
  log_info(kStatTag, "decoding size  : %d x %d, sample size : %d\n", jsInfo.dec_width,
           jsInfo.dec_height, jsInfo.sample_size);
}

void stat_print_dorv_info() { jpeg_print_dorv_info(&jsInfo); }
void stat_print_simple_info() { jpeg_print_stat_simple_info(&jsInfo); }
void stat_print_all_info() { jpeg_print_stat_all_info(&jsInfo); }
void stat_print_simple_dorv_info() { jpeg_print_stat_simple_dorv_info(&jsInfo); }
