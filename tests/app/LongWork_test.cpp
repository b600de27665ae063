// Work that takes long runs beside the window: a Browse, Fix Data and a sort can be cancelled
// with Escape, and a cancelled one leaves what the window showed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "DialogTesting.h"
#include "platform/os/Files.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"

namespace {

using namespace dialog_testing;
using namespace std::chrono_literals;

// Holds the next read of a file until the window has taken the user's Escape, as a large log
// on a slow disk would hold it; the work's thread waits, the window's does not.
class HeldRead {
public:
    HeldRead() {
        os::SetFileFaultHook([this](os::FileOp op, LPCSTR) {
            if (op == os::FileOp::Read && m_bArmed.exchange(false)) {
                m_bHeld = true;
                const auto start = std::chrono::steady_clock::now();
                while (!m_bReleased && std::chrono::steady_clock::now() - start < 10s) {
                    std::this_thread::sleep_for(2ms);
                }
            }
            return 0;
        });
    }
    ~HeldRead() { os::SetFileFaultHook(nullptr); }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    void Arm() { m_bArmed = true; }
    // Once the read is held: what the window shows meanwhile, then Escape, then the read
    // goes on.
    void EscapeWhenHeld(QWidget* window) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, window] {
            if (!m_bHeld || m_bReleased) {
                return;
            }
            m_bBrowseWaited = !Control<QPushButton>(window, IDOK)->isEnabled() &&
                              !Control<QPushButton>(window, IDC_FIX_DATA)->isEnabled();
            m_bCancelLeft = Control<QPushButton>(window, IDCANCEL)->isEnabled();
            PressKey(window, Qt::Key_Escape);
            m_bReleased = true;
        });
        m_timer.start(10);
    }
    bool WasHeld() const { return m_bHeld; }
    bool BrowseWaited() const { return m_bBrowseWaited; }
    bool CancelLeft() const { return m_bCancelLeft; }

private:
    std::atomic<bool> m_bArmed{false}, m_bHeld{false}, m_bReleased{false};
    bool m_bBrowseWaited = false, m_bCancelLeft = false;
    QTimer m_timer;
};

class LongWorkTest : public LogViewDialogTest {};

TEST_F(LongWorkTest, CancelledBrowseLeavesTheFormerLogListed) {
    const std::string first = UnorderedLog();
    const std::string second =
        WriteLog("second_M.dat", {Minute(1000000000, 0, 9.0f, 9.0f, 9.0f, 9.0f)});
    CLogViewDialog dialog;
    HeldRead read;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, first);
        MessageBoxes boxes;
        read.Arm();
        read.EscapeWhenHeld(window);
        Browse(window, second);
        ASSERT_TRUE(read.WasHeld());
        EXPECT_TRUE(read.BrowseWaited());
        EXPECT_TRUE(read.CancelLeft());
        // Escape cancelled the reading, not the window; nothing to say about it.
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(Title(window), first);
        EXPECT_EQ(std::string(dialog.GetPath()), first);
        EXPECT_TRUE(Control<QPushButton>(window, IDOK)->isEnabled());
        EXPECT_EQ(window->findChild<QProgressBar*>(), nullptr);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(LongWorkTest, CancelledFixDataChangesNothingAndSaysSo) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    HeldRead read;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        MessageBoxes boxes;
        read.Arm();
        read.EscapeWhenHeld(window);
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        ASSERT_TRUE(read.WasHeld());
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "應要求而停止");
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);

        // The stop asked for was this repair's alone: the next one runs.
        boxes.Clear();
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "修復前 3 筆記錄，修復後 2 筆");
        PressKey(window, Qt::Key_Escape);
    });
}

// A log the machine cannot hold is refused whole, with a message; the window goes on.
TEST_F(LongWorkTest, LogWithoutMemoryForItIsRefusedWithAMessage) {
    const std::string first = UnorderedLog();
    const std::string second =
        WriteLog("second_M.dat", {Minute(1000000000, 0, 9.0f, 9.0f, 9.0f, 9.0f)});
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, first);
        MessageBoxes boxes;
        os::SetFileFaultHook(
            [](os::FileOp op, LPCSTR) { return op == os::FileOp::Allocate ? ENOMEM : 0; });
        Browse(window, second);
        os::SetFileFaultHook(nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "記憶體不足");
        EXPECT_PRED2(Contains, boxes.Texts()[0], second.c_str());
        EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
        EXPECT_TRUE(window->isVisible());
        PressKey(window, Qt::Key_Escape);
    });
}

// The list shows the records as they were read: a log cut short or emptied on disk meanwhile
// changes nothing shown, sorted or copied, until it is listed anew.
TEST_F(LongWorkTest, LogChangedOnDiskStaysAsListed) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        ASSERT_TRUE(QFile::resize(QString::fromStdString(path), 0));
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        ClickHeading(view, 1);
        ClickHeading(view, 1);
        view->viewport()->repaint();
        const Rows rows = ListRows(dialog.GetList());
        EXPECT_EQ(rows, (Rows{kUnorderedRows[0], kUnorderedRows[2], kUnorderedRows[1]}));
        PressKey(window, Qt::Key_Escape);
    });
}

}  // namespace
