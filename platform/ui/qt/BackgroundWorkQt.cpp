#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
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

// What the work does, and its bar, on a panel over the middle of the place.
class ProgressPanel final : public QFrame {
public:
    ProgressPanel(QWidget* pPlace, const QString& strWhat) : QFrame(pPlace) {
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addWidget(new QLabel(strWhat, this));
        m_pBar = new QProgressBar(this);
        m_pBar->setRange(0, 0);  // moving until the work says how far it is
        pLayout->addWidget(m_pBar);
        Place();
        show();
    }
    void SetPermille(int nPermille) {
        if (nPermille >= 0) {
            m_pBar->setRange(0, 1000);
            m_pBar->setValue(std::clamp(nPermille, 0, 1000));
        }
    }
    // As wide as a good part of the place, centred; again when the place changed size.
    void Place() {
        const QWidget& place = *parentWidget();
        const int nWidth = std::max(place.width() * 3 / 5, std::min(place.width(), 240));
        const int nHeight = sizeHint().height();
        setGeometry((place.width() - nWidth) / 2, (place.height() - nHeight) / 2, nWidth, nHeight);
    }

private:
    QProgressBar* m_pBar;
};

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
    ProgressPanel* pPanel = nullptr;
    bool bBusyCursor = false;
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &loop, [&] {
        if (pPlace != nullptr) {
            pPanel =
                new ProgressPanel(pPlace, QString::fromUtf8(pszWhat != nullptr ? pszWhat : ""));
            pPanel->SetPermille(progress.DonePermille());
        }
        QApplication::setOverrideCursor(Qt::BusyCursor);
        bBusyCursor = true;
    });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (pPanel != nullptr) {
            pPanel->SetPermille(progress.DonePermille());
            pPanel->Place();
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
    delete pPanel;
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
