// What the chart writes: the records of the times it shows, and the names it proposes.
// Paths are UTF-8, with / or \ as separators.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "chart/LogSeries.h"

// Writes the records at positions [first, end), in time order, as `quarnel-cli list --csv`
// writes them: aside first, renamed over path when whole. 0, or the errno of the failure
// (path then left as it was).
int exportRecordsCsv(const LogSeries& series, size_t first, size_t end, const char* path);

// The name proposed for a picture of the log at logPath: NAME.suffix beside the log.
std::string proposedPictureName(std::string_view logPath, std::string_view suffix);
// The name proposed for an export of the times [from, to) of the log at logPath, beside
// it: NAME_20240501-000000_20240531-235959.csv (the first and last second shown).
std::string proposedExportName(std::string_view logPath, double from, double to);

// The chart's texts, in the window's Traditional Chinese, for both windows.
namespace charttext {
inline constexpr const char* kWindowTitleSuffix = "圖表";  // "PATH - 圖表"
inline constexpr const char* kCopyPicture = "複製圖片(&C)";
inline constexpr const char* kSavePng = "儲存為 PNG(&P)...";
inline constexpr const char* kSaveSvg = "儲存為 SVG(&S)...";
inline constexpr const char* kExportVisible = "匯出可見範圍的記錄為 CSV(&E)...";
inline constexpr const char* kSaveTitle = "儲存圖表";
inline constexpr const char* kExportTitle = "匯出可見範圍的記錄";
inline constexpr const char* kCsvFilter = "CSV 檔案";
inline constexpr const char* kSaveFailed = "無法儲存圖表到 %1。";        // %1: the file
inline constexpr const char* kExportFailed = "無法匯出記錄到 %1：%2。";  // %2: the reason
inline constexpr const char* kNoMemory = "無法繪製 %1 的圖表：記憶體不足。";
inline constexpr const char* kSystemError = "系統錯誤 %1";  // %1: the number
}  // namespace charttext

// How the charts word a file error (an errno): the window's own reasons once given, else the
// number alone. Shared by every chart window.
using ChartReasonText = std::string (*)(int error);
void setChartReasonText(ChartReasonText reasonText);
std::string chartReasonText(int error);
// A text of the charts' with its %1, %2 ... put in, as the window's messages do.
std::string chartText(std::string_view pattern, std::initializer_list<std::string_view> args);
// "無法匯出記錄到 FILE：REASON。"
std::string chartExportFailureText(std::string_view path, int error);
