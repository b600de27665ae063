// ChartLauncher.h's functions on Windows: one chart window per owner, owned by the window
// that was active when it opened, so that it stays above the dialog and goes with it.
#include <map>
#include <string>

#include "chart/ChartExport.h"
#include "chart/ChartLauncher.h"
#include "chart/win32/ChartNative.h"
#include "chart/win32/ChartWindowWin.h"

namespace {

std::map<const void*, ChartWindowWin*>& Charts() {
    static std::map<const void*, ChartWindowWin*> charts;
    return charts;
}

}  // namespace

ChartWindowWin* FindLogChartWindow(const void* owner) {
    const auto it = Charts().find(owner);
    return it != Charts().end() ? it->second : nullptr;
}

bool ShowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    if (!pTable) {
        return false;
    }
    const chartnative::Window hParent = chartnative::ActiveWindow();
    const std::string strPath = pszPath != nullptr ? pszPath : "";
    ChartWindowWin* pWindow = FindLogChartWindow(owner);
    const bool bFresh = pWindow == nullptr;
    if (bFresh) {
        pWindow = ChartWindowWin::Create(hParent);
    }
    if (pWindow == nullptr || !pWindow->ShowTable(std::move(pTable), strPath)) {
        std::string strText = charttext::kNoMemory;
        strText.replace(strText.find("%1"), 2, strPath);
        chartnative::Warn(hParent, charttext::kWindowTitleSuffix, strText);
        if (bFresh && pWindow != nullptr) {
            pWindow->Close();
        }
        return false;
    }
    if (bFresh) {
        Charts()[owner] = pWindow;
        // Closed by the user: the owner has no chart any more.
        pWindow->SetOnDestroyed([owner] { Charts().erase(owner); });
    }
    pWindow->SetOnRecordClicked(std::move(onRecordClicked));
    chartnative::ShowInFront(pWindow->GetSafeHwnd());
    return true;
}

void FollowLogChart(const void* owner, const char* pszPath,
                    std::shared_ptr<const LogTable> pTable) {
    ChartWindowWin* pWindow = FindLogChartWindow(owner);
    if (pWindow == nullptr) {
        return;
    }
    if (!pTable || pszPath == nullptr || *pszPath == '\0' ||
        !pWindow->ShowTable(std::move(pTable), pszPath)) {
        CloseLogChart(owner);
    }
}

void ShowRecordInLogChart(const void* owner, int64_t nRecord) {
    if (ChartWindowWin* pWindow = FindLogChartWindow(owner)) {
        pWindow->ShowRecord(nRecord);
    }
}

void CloseLogChart(const void* owner) {
    if (ChartWindowWin* pWindow = FindLogChartWindow(owner)) {
        // Its end takes it out of the charts.
        pWindow->Close();
    }
    Charts().erase(owner);
}

void SetLogChartReasonText(std::string (*pfnReasonText)(int nError)) {
    setChartReasonText(pfnReasonText);
}
