// The statistics tables and their report.

#include "xjpeg/stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/log_capture.h"

namespace xjpeg::testing {
namespace {

struct Entry {
  const char* name;
  // In thousandths of the unit that queries and reports give: 2500 is read back as 2.
  int32_t time;
  int32_t calls;
};

void record(StatInfo& info, std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) {
    // A new name gets a slot here, and a repeated one adds to its totals. The table must have
    // room, since the lookup gives -1 for a new name when it is full.
    MethodStat& method = info.methods[jpeg_get_index(&info, entry.name)];
    method.time += entry.time;
    method.calls += entry.calls;
  }
}

std::unique_ptr<StatInfo> make_table(std::initializer_list<Entry> entries = {}) {
  auto info = std::make_unique<StatInfo>();
  record(*info, entries);
  return info;
}

// The lines of a report between its header and its closing rule.
std::string report_rows(const StatInfo& info) {
  const LogCapture log;
  stat_acc_print_dorv_info(&info);
  std::string rows;
  // The header is three lines: rule, titles, dashes. `i + 1 < size()` leaves out the closing rule
  // and, unlike `size() - 1`, doesn't wrap round when the log is empty.
  for (size_t i = 3; i + 1 < log.lines().size(); ++i) rows += log.lines()[i].text;
  return rows;
}

TEST(StatTable, AFullTableStillFindsItsNames) {
  const auto info = make_table();
  for (int i = 0; i < XJPEG_STAT_MAX_METHODS; ++i) {
    // Each new name takes the next free slot, so the index equals the loop counter.
    ASSERT_EQ(jpeg_get_index(info.get(), std::to_string(i).c_str()), i);
  }
  EXPECT_EQ(jpeg_get_index(info.get(), "new"), -1);
  EXPECT_EQ(jpeg_get_index(info.get(), "102"), 102);
  EXPECT_EQ(info->count, XJPEG_STAT_MAX_METHODS);
}

TEST(StatTable, LongNamesAreCutAndFoundAgain) {
  const std::string name(700, 'x');
  const auto info = make_table({{name.c_str(), 1000, 1}, {"next", 0, 5}, {name.c_str(), 2000, 1}});
  EXPECT_EQ(jpeg_set_argument(info.get(), name.c_str(), 1, 2, 3, 4, 5), info.get());
  // The first and third entries share a slot, because both are cut to the same 127 characters:
  // their times, 1000 + 2000, give 3 below. File names keep 511. As a suffix the 700 characters
  // find nothing, being longer than the stored name.
  EXPECT_EQ(info->count, 2);
  EXPECT_EQ(info->file_name, name.substr(0, 511));
  EXPECT_EQ(info->methods[0].name, name.substr(0, 127));
  EXPECT_EQ(get_method_time(info.get(), name.c_str()), 3);
  EXPECT_EQ(get_method_num_of_postfix(info.get(), name.c_str()), 0);
}

TEST(StatTable, QueriesMatchNamesPrefixesAndSuffixes) {
  const auto table =
      make_table({{"DoRgb", 2500, 2}, {"Skip_Partial", 999, 3}, {"DoRgb_Partial", 7000, 4}});
  const StatInfo* info = table.get();
  EXPECT_EQ(get_method_time(info, "DoRgb"), 2);
  EXPECT_EQ(get_method_call_times(info, "DoRgb_Partial"), 4);
  // An exact query doesn't accept a prefix, and -1 marks a name that wasn't found.
  EXPECT_EQ(get_method_time(info, "Do"), -1);
  EXPECT_EQ(get_method_call_times(info, "Do"), -1);

  EXPECT_EQ(get_method_num_of_prefix(info, ""), 3);
  EXPECT_EQ(get_method_num_of_prefix(info, "Do"), 2);
  // The number counts among the matches, not in the table: 1 is the second name that starts with
  // "Do", in slot 2. One past the last match gives -1 for a time and null for a name.
  EXPECT_EQ(get_method_time_prefix(info, "Do", 1), 7);
  EXPECT_STREQ(get_method_name_prefix(info, "Do", 1), "DoRgb_Partial");
  EXPECT_EQ(get_method_time_prefix(info, "Do", 2), -1);
  EXPECT_EQ(get_method_name_prefix(info, "Rgb", 0), nullptr);

  EXPECT_EQ(get_method_num_of_postfix(info, "_Partial"), 2);
  EXPECT_EQ(get_method_time_postfix(info, "Rgb", 0), 2);
  EXPECT_STREQ(get_method_name_postfix(info, "_Partial", 0), "Skip_Partial");
  EXPECT_EQ(get_method_time_postfix(info, "Rgb", 1), -1);
  EXPECT_EQ(get_method_name_postfix(info, "Do", 0), nullptr);
}

TEST(StatTable, SortsLongestFirst) {
  // The difference of these extremes doesn't fit in an int32_t, so a comparison by subtraction
  // would sort them wrongly.
  const auto info = make_table({{"a", INT32_MIN, 1}, {"b", INT32_MAX, 1}, {"c", -5, 1}});
  jpeg_stat_sort(info.get());
  const MethodStat* m = info->methods;
  EXPECT_EQ(std::string(m[0].name) + m[1].name + m[2].name, "bca");
  EXPECT_EQ(sort_func(&m[0], &m[2]), -1);
  EXPECT_EQ(sort_func(&m[1], &m[1]), 0);
}

TEST(StatTable, AccumulatesOnlyTablesOfOneShape) {
  // Doubling the time of "b" would overflow, so its total is expected to stop at INT32_MAX.
  const auto run = make_table({{"a", 1000, 1}, {"b", INT32_MAX - 1, 2}});
  const auto total = make_table();
  jpeg_set_argument(run.get(), "first", 1, 1, 1, 1, 1);
  // An empty total takes over the table with its file name, so "first" is still there after the
  // second run is added.
  EXPECT_EQ(accumulate_stat_info(total.get(), run.get()), XJPEG_STAT_COPIED);
  jpeg_set_argument(run.get(), "second", 1, 1, 1, 1, 1);
  EXPECT_EQ(accumulate_stat_info(total.get(), run.get()), XJPEG_STAT_ADDED);
  // One table has too few methods, the other has the right number but another name. Neither may
  // change the total, hence 2000 for "a" and not 2001.
  for (const auto& other : {make_table({{"a", 1, 1}}), make_table({{"a", 1, 1}, {"c", 1, 1}})}) {
    EXPECT_EQ(accumulate_stat_info(total.get(), other.get()), XJPEG_STAT_MISMATCH);
  }
  EXPECT_STREQ(total->file_name, "first");
  EXPECT_EQ(total->methods[0].time, 2000);
  EXPECT_EQ(total->methods[1].time, INT32_MAX);
  EXPECT_EQ(total->methods[1].calls, 4);
}

TEST(StatTable, ReversesStrings) {
  char text[] = "abcd", empty[] = "";
  EXPECT_STREQ(reverse_string(text), "dcba");
  EXPECT_STREQ(reverse_string(empty), "");
}

// clang-format off
TEST(StatReport, ShowsTheCalledMethodsInTreeOrder) {
  const auto info = make_table({{"DORVJ_RGBWriteOutput", 2500, 2}, {"DORVJ_DecodeMcu", 10000, 3},
                                {"DORVJ_DecodeImage", 250000, 1}, {"DORVJ_DecodeFrame", 9000, 0},
                                {"TOVEKDORV_DecodeJPEG", 1000000, 1}, {"DORVJ_DoIdct8By8", 1, 1},
                                {"DORVJ_ProcessData_resize", 20000, 8}, {"unlisted", 1, 1}});
  // Rows follow a tree, not the order of entry. The last two columns use whole units: 2500 becomes
  // 2, so two calls give 1.000, not 1.250, and the share of 1000 is 0.20, not 0.25. The entry with
  // no calls, DORVJ_DoIdct8By8 and "unlisted" get no row.
  EXPECT_EQ(report_rows(*info),
      "TOVEKDORV_DecodeJPEG                                         |          1 |       1000 |   1000.000 |     100.00 |\n"
      "------DORVJ_DecodeImage                                      |          1 |        250 |    250.000 |      25.00 |\n"
      "---------DORVJ_ProcessData_resize                            |          8 |         20 |      2.500 |       2.00 |\n"
      "---------------DORVJ_DecodeMcu                               |          3 |         10 |      3.333 |       1.00 |\n"
      "------------------DORVJ_RGBWriteOutput                       |          2 |          2 |      1.000 |       0.20 |\n");
}

TEST(StatReport, SharesAreZeroWithoutATotal) {
  const char* const row =
      "---DORVJ_CreateRegionMap                                     |          1 |          5 |      5.000 |       0.00 |\n";
  const auto info = make_table({{"DORVJ_CreateRegionMap", 5000, 1}});
  EXPECT_EQ(report_rows(*info), row);
  // 999 rounds down to 0, so the total stays zero, and without calls the entry gets no row of its
  // own.
  record(*info, {{"TOVEKDORV_DecodeJPEG", 999, 0}});
  EXPECT_EQ(report_rows(*info), row);
}
// clang-format on

TEST(ProcessTable, IsFilledLoggedAndCleared) {
  LogCapture log;
  stat_set_argument("a.jpg", 640, 480, 2, 320, 240);
  // jsInfo is the table behind the stat_ functions that take no table. The entry gets no row, so
  // the report below goes from its header straight to the closing rule.
  record(jsInfo, {{"unlisted", 3000, 1}});
  stat_print_argument();
  stat_print_dorv_info();
  const std::string rule = std::string(114, '=') + "\n";
  EXPECT_EQ(log.text(),
            "file : a.jpg\nresolution  : 640 x 480\ndecoding size  : 320 x 240, sample size : 2\n" +
                rule +
                "                         Fucntion Name                       "
                "|    Calls   |    Time    |  Time/Call | Percent(%) |\n" +
                std::string(114, '-') + "\n" + rule);
  EXPECT_EQ(log.lines().back(), (LogLine{ANDROID_LOG_INFO, "XJPEG_STAT", rule}));

  const auto total = make_table();
  EXPECT_EQ(stat_accumulate(total.get()), XJPEG_STAT_COPIED);
  EXPECT_EQ(get_method_time(total.get(), "unlisted"), 3);

  log.clear();
  // These six print nothing even while both tables hold an entry, so they run before the clearing.
  // After it, stat_print_dorv_info() is silent as well.
  for (auto print : {stat_print_simple_info, stat_print_all_info, stat_print_simple_dorv_info})
    print();
  for (auto print :
       {stat_acc_print_simple_info, stat_acc_print_all_info, stat_acc_print_simple_dorv_info})
    print(total.get());
  stat_set_info();
  stat_print_dorv_info();
  EXPECT_EQ(log.text(), "");
  EXPECT_STREQ(jsInfo.file_name, "");
}

}  // namespace
}  // namespace xjpeg::testing
