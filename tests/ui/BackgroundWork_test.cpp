#include "platform/ui/BackgroundWork.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "platform/ui/qt/WindowLink.h"

namespace {

using namespace std::chrono_literals;

// A window with the place where the bar shows and two buttons: one that waits while work
// runs and 取消, which stays for cancelling.
class WorkWindow : public testing::Test {
protected:
    void SetUp() override {
        m_window.resize(400, 300);
        m_pPlace = new QWidget(&m_window);
        m_pPlace->setGeometry(0, 0, 300, 300);
        m_pBrowse = new QPushButton(QStringLiteral("瀏覽"), &m_window);
        uiqt::SetCtrlId(m_pBrowse, IDOK);
        m_pCancel = new QPushButton(QStringLiteral("取消"), &m_window);
        uiqt::SetCtrlId(m_pCancel, IDCANCEL);
        m_window.show();
        ASSERT_TRUE(m_place.Attach(uiqt::ToHwnd(m_pPlace)));
    }
    void TearDown() override { m_place.Detach(); }

    QWidget m_window;
    QWidget* m_pPlace = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pCancel = nullptr;
    CWnd m_place;
};

// Work that runs until it is cancelled: the window keeps answering meanwhile (its timers
// run), shows the bar after a moment, lets only 取消 be pressed, and ends as cancelled.
TEST_F(WorkWindow, RunsAsideUntilCancelledShowingProgress) {
    bool bSawBar = false;
    bool bBrowseWaited = false;
    bool bCancelLeft = false;
    int nTicks = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++nTicks;
        auto* pBar = m_pPlace->findChild<QProgressBar*>();
        if (pBar != nullptr && pBar->isVisible()) {
            bSawBar = true;
            bBrowseWaited = !m_pBrowse->isEnabled();
            bCancelLeft = m_pCancel->isEnabled();
            EXPECT_TRUE(IsBackgroundWorkRunning());
            CancelBackgroundWork();
        }
    });
    ticks.start(20);
    const auto windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    const WorkEnd end = RunBackgroundWork(m_place, "讀取", [&](WorkProgress& progress) {
        workThread = std::this_thread::get_id();
        progress.SetDone(0.25);
        const auto start = std::chrono::steady_clock::now();
        while (!progress.Cancelled() && std::chrono::steady_clock::now() - start < 10s) {
            std::this_thread::sleep_for(5ms);
        }
    });
    ticks.stop();
    EXPECT_EQ(end, WorkEnd::Cancelled);
    EXPECT_NE(workThread, windowThread);
    EXPECT_TRUE(bSawBar);
    EXPECT_GT(nTicks, 5);
    EXPECT_TRUE(bBrowseWaited);
    EXPECT_TRUE(bCancelLeft);
    // Afterwards: no bar, the buttons back, no work running.
    EXPECT_EQ(m_pPlace->findChild<QProgressBar*>(), nullptr);
    EXPECT_TRUE(m_pBrowse->isEnabled());
    EXPECT_FALSE(IsBackgroundWorkRunning());
}

// Short work ends before any bar; what it throws reaches the caller; work asked for while
// other work runs is refused without running.
TEST_F(WorkWindow, EndsQuietlyPassesExceptionsAndRunsOneAtATime) {
    bool bRan = false;
    EXPECT_EQ(RunBackgroundWork(m_place, "", [&](WorkProgress&) { bRan = true; }), WorkEnd::Done);
    EXPECT_TRUE(bRan);

    EXPECT_THROW(RunBackgroundWork(m_place, "", [](WorkProgress&) { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_FALSE(IsBackgroundWorkRunning());
    EXPECT_TRUE(m_pBrowse->isEnabled());

    WorkEnd inner = WorkEnd::Done;
    bool bInnerRan = false;
    QTimer::singleShot(0, [&] {
        inner = RunBackgroundWork(m_place, "", [&](WorkProgress&) { bInnerRan = true; });
        CancelBackgroundWork();
    });
    const WorkEnd outer = RunBackgroundWork(m_place, "", [](WorkProgress& progress) {
        while (!progress.Cancelled()) {
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_EQ(inner, WorkEnd::Refused);
    EXPECT_FALSE(bInnerRan);
    EXPECT_EQ(outer, WorkEnd::Cancelled);
}

}  // namespace
