// ChartLauncher.h's functions on Windows: one chart window per owner, owned by the window
// that was active when it opened, so that it stays above the dialog and goes with it.
#include <map>
#include <string>

#include "chart/ChartExport.h"
#include "chart/ChartLauncher.h"
#include "chart/win32/ChartNative.h"
#include "chart/win32/ChartWindowWin.h"

namespace {

std::map<const void*, ChartWindowWin*>& charts() {
    static std::map<const void*, ChartWindowWin*> charts;
    return charts;
}

}  // namespace

ChartWindowWin* findLogChartWindow(const void* owner) {
    const auto it = charts().find(owner);
    return it != charts().end() ? it->second : nullptr;
}

bool ShowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    if (!pTable) {
        return false;
    }
    const chartnative::Window hParent = chartnative::activeWindow();
    const std::string strPath = pszPath != nullptr ? pszPath : "";
    ChartWindowWin* pWindow = findLogChartWindow(owner);
    const bool bFresh = pWindow == nullptr;
    if (bFresh) {
        pWindow = ChartWindowWin::create(hParent);
    }
    if (pWindow == nullptr || !pWindow->showTable(std::move(pTable), strPath)) {
        const std::string strText = chartText(charttext::kNoMemory, {strPath});
        chartnative::warn(hParent, charttext::kWindowTitleSuffix, strText);
        if (bFresh && pWindow != nullptr) {
            pWindow->close();
        }
        return false;
    }
    if (bFresh) {
        charts()[owner] = pWindow;
        // Closed by the user: the owner has no chart any more.
        pWindow->setOnDestroyed([owner] { charts().erase(owner); });
    }
    pWindow->setOnRecordClicked(std::move(onRecordClicked));
    chartnative::showInFront(pWindow->GetSafeHwnd());
    return true;
}

void FollowLogChart(const void* owner, const char* pszPath,
                    std::shared_ptr<const LogTable> pTable) {
    ChartWindowWin* pWindow = findLogChartWindow(owner);
    if (pWindow == nullptr) {
        return;
    }
    if (!pTable || pszPath == nullptr || *pszPath == '\0' ||
        !pWindow->showTable(std::move(pTable), pszPath)) {
        CloseLogChart(owner);
    }
}

void ShowRecordInLogChart(const void* owner, int64_t nRecord) {
    if (ChartWindowWin* pWindow = findLogChartWindow(owner)) {
        pWindow->showRecord(nRecord);
    }
}

void CloseLogChart(const void* owner) {
    if (ChartWindowWin* pWindow = findLogChartWindow(owner)) {
        // Its end takes it out of the charts.
        pWindow->close();
    }
    charts().erase(owner);
}

void SetLogChartReasonText(std::string (*pfnReasonText)(int nError)) {
    setChartReasonText(pfnReasonText);
}
