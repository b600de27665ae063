// The chart's entry where the chart (Qt Charts) is not built: the dialog offers no chart
// there, so nothing reaches these but its own following and closing, which have nothing
// to do.
#include "chart/ChartLauncher.h"

bool ShowLogChart(const void*, const char*, std::shared_ptr<const LogTable>,
                  std::function<void(int64_t)>) {
    return false;
}

void FollowLogChart(const void*, const char*, std::shared_ptr<const LogTable>) {}

void ShowRecordInLogChart(const void*, int64_t) {}

void CloseLogChart(const void*) {}

void SetLogChartReasonText(std::string (*)(int)) {}
