// ChartLauncher.h's functions over the Qt chart window: one window per owner.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <map>

#include "chart/ChartExport.h"
#include "chart/ChartLauncher.h"
#include "chart/qt/ChartWindow.h"

namespace {

// The owner serves only as a key and is never dereferenced. An entry can outlast its window, whose
// QPointer then reads null, so callers test the pointer as well as the entry.
std::map<const void*, QPointer<ChartWindow>>& charts() {
    static std::map<const void*, QPointer<ChartWindow>> charts;
    return charts;
}

QString pathText(const char* pszPath) {
    return QString::fromLocal8Bit(pszPath ? pszPath : "");
}

}  // namespace

// Opens the owner's chart or reuses the one already open; false means that no table was given or
// that it could not be shown.
bool ShowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    if (!pTable) {
        return false;
    }
    // The dialog runs modally; as its child the chart stays usable beside it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    const QString path = pathText(pszPath);
    QPointer<ChartWindow>& window = charts()[owner];
    const bool fresh = !window;
    if (fresh) {
        window = new ChartWindow(parent);
        // Closing the window destroys it and nulls the map's pointer, so the next call builds a
        // new one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (parent) {
            window->setWindowIcon(parent->windowIcon());
        }
    }
    if (!window->showTable(std::move(pTable), path)) {
        QMessageBox::warning(parent ? parent : window.data(),
                             QString::fromUtf8(charttext::kWindowTitleSuffix),
                             QString::fromUtf8(charttext::kNoMemory).arg(path));
        // Only a window made by this call is discarded; one that was open before stays. It is
        // deleted before the erase because window refers into the map entry.
        if (fresh) {
            delete window.data();
            charts().erase(owner);
        }
        return false;
    }
    // A reused window still has the previous call's handler; without this, one click would run
    // both.
    QObject::disconnect(window, &ChartWindow::recordClicked, nullptr, nullptr);
    QObject::connect(window, &ChartWindow::recordClicked, window,
                     [onRecordClicked = std::move(onRecordClicked)](qint64 record) {
                         if (onRecordClicked) {
                             onRecordClicked(record);
                         }
                     });
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

// Never opens a chart. An open one is closed when there is no table, no path, or the new table
// cannot be shown.
void FollowLogChart(const void* owner, const char* pszPath,
                    std::shared_ptr<const LogTable> pTable) {
    const auto it = charts().find(owner);
    if (it == charts().end() || !it->second) {
        return;
    }
    if (!pTable || !pszPath || *pszPath == '\0' ||
        !it->second->showTable(std::move(pTable), pathText(pszPath))) {
        CloseLogChart(owner);
    }
}

void ShowRecordInLogChart(const void* owner, int64_t nRecord) {
    const auto it = charts().find(owner);
    if (it != charts().end() && it->second) {
        it->second->showRecord(nRecord);
    }
}

// The entry goes at once, even if its window is already gone, so a later ShowLogChart starts
// afresh.
void CloseLogChart(const void* owner) {
    auto it = charts().find(owner);
    if (it != charts().end()) {
        if (it->second) {
            it->second->close();
        }
        charts().erase(it);
    }
}

void SetLogChartReasonText(std::string (*pfnReasonText)(int nError)) {
    setChartReasonText(pfnReasonText);
}
