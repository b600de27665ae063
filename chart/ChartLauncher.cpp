#include "chart/ChartLauncher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstring>
#include <map>

#include "chart/ChartWindow.h"

namespace {

std::map<const void*, QPointer<ChartWindow>>& Charts() {
    static std::map<const void*, QPointer<ChartWindow>> charts;
    return charts;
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
        case SeriesLoad::TooLarge:
            return QString::fromUtf8("記錄太多，無法繪製。");
        case SeriesLoad::NoMemory:
            return QString::fromUtf8("記憶體不足。");
    }
    return {};
}

}  // namespace

bool ShowLogChart(const void* owner, const char* pszPath,
                  std::function<void(int64_t nRecord)> onRecordClicked) {
    // The dialog runs modally; as its child the chart stays usable beside it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    const QString path = QString::fromLocal8Bit(pszPath ? pszPath : "");
    QPointer<ChartWindow>& window = Charts()[owner];
    const bool fresh = !window;
    if (fresh) {
        window = new ChartWindow(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (parent) {
            window->setWindowIcon(parent->windowIcon());
        }
    }
    if (fresh || !window->shows(path)) {
        const SeriesLoadResult result = window->load(path);
        if (result.status != SeriesLoad::Loaded) {
            QMessageBox::warning(
                parent ? parent : window.data(), QString::fromUtf8("圖表"),
                QString::fromUtf8("無法繪製 %1 的圖表：%2").arg(path, Reason(result)));
            if (fresh) {
                delete window.data();
                Charts().erase(owner);
            }
            return false;
        }
    }
    QObject::disconnect(window, &ChartWindow::recordClicked, nullptr, nullptr);
    QObject::connect(window, &ChartWindow::recordClicked, window, [onRecordClicked](qint64 record) {
        if (onRecordClicked) {
            onRecordClicked(record);
        }
    });
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void FollowLogChart(const void* owner, const char* pszPath) {
    const auto it = Charts().find(owner);
    if (it == Charts().end() || !it->second) {
        return;
    }
    if (pszPath == nullptr || *pszPath == '\0' ||
        it->second->load(QString::fromLocal8Bit(pszPath)).status != SeriesLoad::Loaded) {
        CloseLogChart(owner);
    }
}

void CloseLogChart(const void* owner) {
    auto it = Charts().find(owner);
    if (it != Charts().end()) {
        if (it->second) {
            it->second->close();
        }
        Charts().erase(it);
    }
}
