// Work beside the window over Qt: a nested event loop for the wait, a panel of widgets
// over the place, the application's override cursor.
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
#include <utility>
#include <vector>

#include "platform/ui/BackgroundWorkBackend.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// The wait under way (the innermost), for Wake's call on the window's thread.
struct Pump {
    QEventLoop* pLoop;
    const std::function<bool()>* pDone;
};
Pump* g_pPump = nullptr;

// What the work does, and its bar, on a frame over the middle of the place, with a busy
// cursor. The frame goes with its place when the place goes first.
class ProgressPanel final : public workpanel::Panel {
public:
    ProgressPanel(QWidget* pPlace, const QString& strWhat) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        if (pPlace == nullptr) {
            return;
        }
        m_pFrame = new QFrame(pPlace);
        m_pFrame->setFrameShape(QFrame::StyledPanel);
        m_pFrame->setAutoFillBackground(true);
        auto* pLayout = new QVBoxLayout(m_pFrame);
        pLayout->addWidget(new QLabel(strWhat, m_pFrame));
        m_pBar = new QProgressBar(m_pFrame);
        m_pBar->setRange(0, 0);  // moving until the work says how far it is
        pLayout->addWidget(m_pBar);
        Place();
        m_pFrame->show();
    }
    ~ProgressPanel() override {
        delete m_pFrame.data();
        QApplication::restoreOverrideCursor();
    }
    ProgressPanel(const ProgressPanel&) = delete;
    ProgressPanel& operator=(const ProgressPanel&) = delete;

    void Update(int nPermille) override {
        if (!m_pFrame) {
            return;
        }
        if (nPermille >= 0) {
            m_pBar->setRange(0, 1000);
            m_pBar->setValue(std::clamp(nPermille, 0, 1000));
        }
        Place();
    }

private:
    // As wide as a good part of the place, centred; again when the place changed size.
    void Place() {
        const QWidget& place = *m_pFrame->parentWidget();
        const int nWidth = std::max(place.width() * 3 / 5, std::min(place.width(), 240));
        const int nHeight = m_pFrame->sizeHint().height();
        m_pFrame->setGeometry((place.width() - nWidth) / 2, (place.height() - nHeight) / 2, nWidth,
                              nHeight);
    }

    QPointer<QFrame> m_pFrame;
    QProgressBar* m_pBar = nullptr;
};

}  // namespace

namespace workpanel {

void PumpUntil(int nLookMs, const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    look.start(nLookMs);
    Pump pump{&loop, &done};
    Pump* const pOuter = std::exchange(g_pPump, &pump);
    // An application's quit ends the loop too.
    loop.exec();
    g_pPump = pOuter;
}

void Wake() {
    if (QCoreApplication* pApp = QCoreApplication::instance()) {
        // Runs on the window's thread, where the wait may have ended meanwhile.
        QMetaObject::invokeMethod(
            pApp,
            [] {
                if (g_pPump != nullptr && (*g_pPump->pDone)()) {
                    g_pPump->pLoop->quit();
                }
            },
            Qt::QueuedConnection);
    }
}

std::unique_ptr<Panel> ShowPanel(HWND hPlace, LPCSTR pszWhat) {
    return std::make_unique<ProgressPanel>(uiqt::ToWidget(hPlace), uiqt::ToQString(pszWhat));
}

struct CommandsWait::Disabled {
    std::vector<QPointer<QAbstractButton>> buttons;
    QPointer<QHeaderView> pHeader;
};

CommandsWait::CommandsWait(HWND hPlace, int nCancelId) : m_pDisabled(std::make_unique<Disabled>()) {
    QWidget* pPlace = uiqt::ToWidget(hPlace);
    if (pPlace == nullptr) {
        return;
    }
    // A focused button that waits would pass the keys on to the next one, 取消, which would
    // then take Enter as its own; the place takes them instead, and Escape there cancels.
    if (QWidget* pFocus = QApplication::focusWidget();
        pFocus != nullptr && pFocus != pPlace && pFocus->window() == pPlace->window() &&
        !pPlace->isAncestorOf(pFocus) && pPlace->focusPolicy() != Qt::NoFocus) {
        pPlace->setFocus(Qt::OtherFocusReason);
    }
    for (QAbstractButton* pButton : pPlace->window()->findChildren<QAbstractButton*>()) {
        if (pButton->isEnabled() && uiqt::GetCtrlId(pButton) != nCancelId) {
            pButton->setEnabled(false);
            m_pDisabled->buttons.emplace_back(pButton);
        }
    }
    if (auto* pList = qobject_cast<uiqt::ListView*>(pPlace)) {
        if (pList->Header()->sectionsClickable()) {
            pList->Header()->setSectionsClickable(false);
            m_pDisabled->pHeader = pList->Header();
        }
    }
}

CommandsWait::~CommandsWait() {
    for (const QPointer<QAbstractButton>& pButton : m_pDisabled->buttons) {
        if (pButton) {
            pButton->setEnabled(true);
        }
    }
    if (m_pDisabled->pHeader) {
        m_pDisabled->pHeader->setSectionsClickable(true);
    }
}

}  // namespace workpanel
