// The report of a statistics table: the decoder's methods as a fixed call tree.

#include <algorithm>
#include <array>
#include <span>

#include "platform/log.h"
#include "xjpeg/stats.h"

namespace xjpeg {
namespace {

constexpr int kLineWidth = 114;
constexpr int kNameWidth = 61;
constexpr int kIndentPerLevel = 3;

// The names are those that profilers record under; not all are functions of this library.
struct Row {
  int level;
  const char* name;
};

// clang-format off
constexpr Row kSetUp[] = {
    {0, "TOVEKDORV_DecodeJPEG"},
    {1, "DORVJ_CreateRegionMap"},
    {1, "DORVJ_CreatExifInfo"},
    {1, "DORVJ_ParseFileHeader"},
    {1, "DORVJ_DecodeFrame"},
    {2, "DORVJ_DecodeImage"},
    {3, "DORVJ_GetJpegRegionInfo"},
    {3, "DORVJ_Initialize"},
    {4, "DORVJ_PreInitialize"},
    {4, "DORVJ_PostInitialize"},
    {5, "DORVJ_StartDecompression"},
    {6, "DORVJ_InitUpsampler"},
    {6, "DORVJ_InitDecBeforeScan"},
    {7, "DORVJ_SetupScan"},
    {8, "DORVJ_PrepareDerivedTbl"},
    {8, "DORVJ_P_PrepareDerivedTbl"},
    {7, "DORVJ_SetupiMcu"},
};

constexpr Row kFullSizeDecode[] = {
    {3, "DORVJ_ProcessData"},
    {4, "DORVJ_DecodeSingleiMcu"},
    {5, "DORVJ_DecodeMcu"},
    {6, "DORVJ_ProcessRestartMarker"},
    {5, "DORVJ_DoIdct8By8"},
    {5, "DORVJ_DoIdct1By1"},
    {5, "DORVJ_DoIdct2By1"},
    {5, "DORVJ_DoIdct2By2"},
    {6, "DORVJ_DoIdct1By2"},
    {6, "DORVJ_DoIdct2By2All"},
    {5, "DORVJ_DoIdct3By3"},
    {5, "DORVJ_DoIdct4By4"},
    {5, "DORVJ_SetupiMcu"},
};

constexpr Row kScaledDecode[] = {
    {3, "DORVJ_ProcessData_resize"},
    {4, "DORVJ_DecodeSingleiMcu_resize"},
    {5, "DORVJ_DecodeMcu"},
    {5, "DORVJ_DecodeMcu_8to3"},
    {5, "DORVJ_DecodeMcu_8to1"},
    {5, "DORVJ_DecodeMcu_4to1"},
    {5, "DORVJ_DecodeMcu_2to1"},
    {5, "DORVJ_DoIdct_8to3"},
    {5, "DORVJ_DoIdct_4to1"},
    {5, "DORVJ_DoIdct4x4For4x4"},
    {5, "DORVJ_DoIdct1x1For4x4"},
    {5, "DORVJ_DoIdct2x1For4x4"},
    {5, "DORVJ_DoIdct2x2For4x4"},
    {5, "DORVJ_DoIdct1x2For4x4"},
    {5, "DORVJ_DoIdct2x2AllFor4x4"},
    {5, "DORVJ_DoIdct3x3For4x4"},
    {5, "DORVJ_SetupiMcu"},
};

constexpr Row kOutput[] = {
    {4, "DORVJ_SetupUpsample"},
    {5, "DORVJ_DoFullsizeUpsample"},
    {5, "DORVJ_DoH2V1Upsample"},
    {5, "DORVJ_DoH2V2Upsample"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV420"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV422"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV444"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV420_odd"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV422_odd"},
    {5, "DORVJ_YcbcrWriteOutput1to1_YUV444_odd"},
    {5, "DORVJ_DoYcbcrToRgb"},
    {5, "DORVJ_DoYcbcrToUpscaleRgb"},
    {5, "DORVJ_DoYcbcrToRgb_Partial"},
    {5, "DORVJ_DoFastYcbcrToRgb"},
    {5, "DORVJ_DoFastYcbcrToUpscaleRgb"},
    {5, "DORVJ_DoFastYcbcrToRgb_Partial"},
    {6, "DORVJ_YcbcrWriteOutput1to1"},
    {6, "DORVJ_YcbcrWriteOutput"},
    {6, "DORVJ_FastYcbcrWriteOutput"},
    {6, "DORVJ_FastYcbcrUpscaleWriteOutput"},
    {5, "DORVJ_DoGrayConvert"},
    {5, "DORVJ_DoGrayUpscaleConvert"},
    {5, "DORVJ_DoGrayConvert_Partial"},
    {6, "DORVJ_GrayWriteOutput1to1"},
    {6, "DORVJ_GrayWriteOutput"},
    {5, "DORVJ_DoRgbConvert"},
    {5, "DORVJ_DoRgbUpscaleConvert"},
    {5, "DORVJ_DoRgbConvert_Partial"},
    {6, "DORVJ_RGBWriteOutput1to1"},
    {6, "DORVJ_RGBWriteOutput"},
};
// clang-format on

// A whole line of `kMark`, of which an indent is the start.
template <char kMark>
constexpr auto kRule = [] {
  std::array<char, kLineWidth + 1> line{};
  std::fill_n(line.begin(), kLineWidth, kMark);
  return line;
}();

bool has_calls(const StatInfo& info, const Row& row) {
  return get_method_call_times(&info, row.name) > 0;
}

void log_rows(const StatInfo& info, std::span<const Row> rows) {
  const int32_t total = get_method_time(&info, kSetUp[0].name);
  for (const Row& row : rows) {
    const int32_t calls = get_method_call_times(&info, row.name);
    if (calls <= 0) continue;
    const int32_t time = get_method_time(&info, row.name);
    const float per_call = static_cast<float>(time) / static_cast<float>(calls);
    const float percent =
        total > 0 ? static_cast<float>(time) / static_cast<float>(total) * 100 : 0;
    const int indent = kIndentPerLevel * row.level;
    log_info(kStatTag, "%.*s%-*s| %10d | %10d | %10.3f | %10.2f |\n", indent, kRule<'-'>.data(),
             kNameWidth - indent, row.name, calls, time, per_call, percent);
  }
}

// The two decodes share methods, so a branch is shown only when its root has calls.
void log_branch(const StatInfo& info, std::span<const Row> rows) {
  if (has_calls(info, rows.front())) log_rows(info, rows);
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void jpeg_print_dorv_info(const StatInfo* info) {
  if (info->count <= 0) return;
  log_info(kStatTag, "%s\n", kRule<'='>.data());
  log_info(kStatTag,
           "                         Fucntion Name                       "
           "|    Calls   |    Time    |  Time/Call | Percent(%%) |\n");
  log_info(kStatTag, "%s\n", kRule<'-'>.data());
  log_rows(*info, kSetUp);
  log_branch(*info, kFullSizeDecode);
  log_branch(*info, kScaledDecode);
  log_rows(*info, kOutput);
  log_info(kStatTag, "%s\n", kRule<'='>.data());
}

void jpeg_print_stat_simple_info(const StatInfo*) {}
void jpeg_print_stat_all_info(const StatInfo*) {}
void jpeg_print_stat_simple_dorv_info(const StatInfo*) {}

void stat_acc_print_dorv_info(const StatInfo* info) { jpeg_print_dorv_info(info); }
void stat_acc_print_simple_info(const StatInfo* info) { jpeg_print_stat_simple_info(info); }
void stat_acc_print_all_info(const StatInfo* info) { jpeg_print_stat_all_info(info); }
void stat_acc_print_simple_dorv_info(const StatInfo* info) {
  jpeg_print_stat_simple_dorv_info(info);
}
