#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <thread>
#include <vector>

#include "platform/ui/BackgroundWork.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// Shorter work ends before anything is shown: no flash of a bar for a quick sort.
constexpr int kShowAfterMs = 300;
constexpr int kRefreshMs = 50;

WorkProgress* g_pRunning = nullptr;

// The bar over the middle of the place, as wide as a good part of it.
void PlaceBar(QProgressBar& bar, const QWidget& place) {
    const int nWidth = std::max(place.width() * 3 / 5, std::min(place.width(), 200));
    const int nHeight = bar.sizeHint().height() + 8;
    bar.setGeometry((place.width() - nWidth) / 2, (place.height() - nHeight) / 2, nWidth, nHeight);
}

// While work runs, the window's commands wait: its buttons but 取消 (which cancels) and the
// place's headings (whose clicks would sort) are disabled, and enabled again after.
class CommandsWait {
public:
    explicit CommandsWait(QWidget* pPlace) {
        if (pPlace == nullptr) {
            return;
        }
        for (QAbstractButton* pButton : pPlace->window()->findChildren<QAbstractButton*>()) {
            if (pButton->isEnabled() && uiqt::GetCtrlId(pButton) != IDCANCEL) {
                pButton->setEnabled(false);
                m_buttons.emplace_back(pButton);
            }
        }
        if (auto* pList = qobject_cast<uiqt::ListView*>(pPlace)) {
            if (pList->Header()->sectionsClickable()) {
                pList->Header()->setSectionsClickable(false);
                m_pHeader = pList->Header();
            }
        }
    }
    ~CommandsWait() {
        for (const QPointer<QAbstractButton>& pButton : m_buttons) {
            if (pButton) {
                pButton->setEnabled(true);
            }
        }
        if (m_pHeader) {
            m_pHeader->setSectionsClickable(true);
        }
    }
    CommandsWait(const CommandsWait&) = delete;
    CommandsWait& operator=(const CommandsWait&) = delete;

private:
    std::vector<QPointer<QAbstractButton>> m_buttons;
    QPointer<QHeaderView> m_pHeader;
};

}  // namespace

WorkEnd RunBackgroundWork(CWnd& place, LPCSTR pszWhat,
                          const std::function<void(WorkProgress&)>& work) {
    if (g_pRunning != nullptr) {
        return WorkEnd::Refused;
    }
    WorkProgress progress;
    g_pRunning = &progress;

    QEventLoop loop;
    std::atomic<bool> bEnded{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        bEnded = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QWidget* pPlace = uiqt::ToWidget(place.GetSafeHwnd());
    const CommandsWait wait(pPlace);
    QProgressBar* pBar = nullptr;
    bool bBusyCursor = false;
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &loop, [&] {
        if (pPlace != nullptr) {
            pBar = new QProgressBar(pPlace);
            pBar->setRange(0, 0);
            pBar->setTextVisible(true);
            pBar->setFormat(QString::fromUtf8(pszWhat != nullptr ? pszWhat : "") +
                            QStringLiteral(" %p%"));
            PlaceBar(*pBar, *pPlace);
            pBar->show();
        }
        QApplication::setOverrideCursor(Qt::BusyCursor);
        bBusyCursor = true;
    });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (pBar != nullptr) {
            const int nPermille = progress.DonePermille();
            if (nPermille >= 0) {
                pBar->setRange(0, 1000);
                pBar->setValue(std::clamp(nPermille, 0, 1000));
            }
            if (pPlace != nullptr) {
                PlaceBar(*pBar, *pPlace);
            }
        }
    });
    show.start(kShowAfterMs);
    refresh.start(kRefreshMs);
    if (!bEnded) {
        loop.exec();
    }
    worker.join();
    show.stop();
    refresh.stop();
    delete pBar;
    if (bBusyCursor) {
        QApplication::restoreOverrideCursor();
    }
    g_pRunning = nullptr;
    if (error) {
        std::rethrow_exception(error);
    }
    return progress.Cancelled() ? WorkEnd::Cancelled : WorkEnd::Done;
}

bool IsBackgroundWorkRunning() {
    return g_pRunning != nullptr;
}

void CancelBackgroundWork() {
    if (g_pRunning != nullptr) {
        g_pRunning->Cancel();
    }
}
