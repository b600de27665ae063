/*
 * Keeps one chart window per owner pointer and shows, refills or closes it on request. The show
 * calls find or make the owner's window, give it a table or a path to load, then either raise it
 * or report the refusal. The follow calls touch only a window that already exists, and close it
 * when it gets nothing to show. They all share one map of guarded pointers, and an entry turns
 * null by itself when its window is deleted.
 */
#include "chart/ChartLauncher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstring>
#include <map>

#include "chart/ChartWindow.h"

namespace {

// Owners are compared by address and never dereferenced. An entry can outlive its window: when the
// user closes the chart, a null pointer stays behind until WindowFor fills it again.
std::map<const void*, QPointer<ChartWindow>>& Charts() {
    static std::map<const void*, QPointer<ChartWindow>> charts;
    return charts;
}

// Null both for an owner with no entry and for one whose window has been deleted.
ChartWindow* ChartOf(const void* owner) {
    const auto it = Charts().find(owner);
    return it != Charts().end() ? it->second.data() : nullptr;
}

QString PathText(const char* pszPath) {
    return QString::fromLocal8Bit(pszPath ? pszPath : "");
}

QString Reason(const SeriesLoadResult& result) {
    switch (result.status) {
        case SeriesLoad::Loaded:
            break;
        case SeriesLoad::NoKind:
            return QString::fromUtf8("檔名中沒有記錄種類字母 (X、M、H 或 D)。");
        case SeriesLoad::OpenFailed:
        case SeriesLoad::ReadFailed:
            return QString::fromLocal8Bit(std::strerror(result.error));
        case SeriesLoad::NoMemory:
            return QString::fromUtf8("記憶體不足。");
    }
    return {};
}

// The dialog runs modally; as its child the chart stays usable beside it.
QWidget* ChartParent() {
    QWidget* parent = QApplication::activeModalWidget();
    return parent ? parent : QApplication::activeWindow();
}

// The owner's window, made when it has none: hidden, and empty until it is given a log.
ChartWindow* WindowFor(const void* owner, QWidget* parent, bool& fresh) {
    // The lookup inserts a null entry for a new owner, so a first chart and one closed earlier
    // take the same path.
    QPointer<ChartWindow>& window = Charts()[owner];
    fresh = !window;
    if (fresh) {
        window = new ChartWindow(parent);
        // Without this, closing would only hide the window and its entry would never turn null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (parent) {
            window->setWindowIcon(parent->windowIcon());
        }
    }
    return window;
}

bool Refuse(const void* owner, ChartWindow* window, bool fresh, QWidget* parent,
            const QString& path, const SeriesLoadResult& result) {
    // Both texts go in with one arg call, so a file named a%2.csv keeps its %2 instead of having
    // the reason put there.
    QMessageBox::warning(parent ? parent : window, QString::fromUtf8("圖表"),
                         QString::fromUtf8("無法繪製 %1 的圖表：%2").arg(path, Reason(result)));
    // Only a window made for this request is discarded; one that was already open stays with its
    // owner.
    if (fresh) {
        delete window;
        Charts().erase(owner);
    }
    return false;
}

void Raise(ChartWindow* window, std::function<void(int64_t nRecord)> onRecordClicked) {
    // Drops the earlier callback first; otherwise showing the chart twice would report each click
    // twice.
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
}

}  // namespace

bool ShowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    if (!pTable) {
        return false;
    }
    QWidget* parent = ChartParent();
    bool fresh = false;
    ChartWindow* window = WindowFor(owner, parent, fresh);
    const QString path = PathText(pszPath);
    if (!window->showTable(std::move(pTable), path)) {
        return Refuse(owner, window, fresh, parent, path, {SeriesLoad::NoMemory});
    }
    Raise(window, std::move(onRecordClicked));
    return true;
}

void FollowLogChart(const void* owner, const char* pszPath,
                    std::shared_ptr<const LogTable> pTable) {
    ChartWindow* window = ChartOf(owner);
    if (!window) {
        return;
    }
    // The null tests come first, so the table is moved only when there is one to show.
    if (!pTable || !pszPath || *pszPath == '\0' ||
        !window->showTable(std::move(pTable), PathText(pszPath))) {
        CloseLogChart(owner);
    }
}

bool ShowLogChart(const void* owner, const char* pszPath,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    QWidget* parent = ChartParent();
    bool fresh = false;
    ChartWindow* window = WindowFor(owner, parent, fresh);
    const QString path = PathText(pszPath);
    // A window already showing this path is just raised, without loading it again.
    if (fresh || !window->shows(path)) {
        const SeriesLoadResult result = window->load(path);
        if (result.status != SeriesLoad::Loaded) {
            return Refuse(owner, window, fresh, parent, path, result);
        }
    }
    Raise(window, std::move(onRecordClicked));
    return true;
}

void FollowLogChart(const void* owner, const char* pszPath) {
    ChartWindow* window = ChartOf(owner);
    if (!window) {
        return;
    }
    // Unlike showing, following loads even when the path is unchanged.
    if (pszPath == nullptr || *pszPath == '\0' ||
        window->load(PathText(pszPath)).status != SeriesLoad::Loaded) {
        CloseLogChart(owner);
    }
}

void CloseLogChart(const void* owner) {
    auto it = Charts().find(owner);
    if (it != Charts().end()) {
        if (it->second) {
            it->second->close();
        }
        // Deletion on close is deferred, so the entry is erased now to keep later calls from
        // finding the closing window.
        Charts().erase(it);
    }
}
