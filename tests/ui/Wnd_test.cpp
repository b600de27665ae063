#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/qt/WindowLink.h"
#include "tools/ModalDriver.h"

namespace {

constexpr UINT kColumnClick = static_cast<UINT>(-108);
constexpr UINT kOtherCode = static_cast<UINT>(-2);
constexpr int kControlId = 1001;

std::vector<std::string> g_log;

class CParentWnd : public CWnd {
public:
    void OnDestroy() { g_log.push_back("parent destroy"); }
    void OnChildColumnClick(NMHDR*, LRESULT*) { g_log.push_back("parent column click"); }
    void OnChildOther(NMHDR*, LRESULT* pResult) {
        g_log.push_back("parent other");
        *pResult = 7;
    }
    void OnFix() { g_log.push_back("parent fix"); }
    LRESULT OnUser(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_WM_DESTROY()
ON_NOTIFY(kColumnClick, kControlId, OnChildColumnClick)
ON_NOTIFY(kOtherCode, kControlId, OnChildOther)
ON_BN_CLICKED(4, OnFix)
ON_MESSAGE(WM_USER + 1, OnUser)
END_MESSAGE_MAP()

class CChildWnd : public CWnd {
public:
    int m_nPreSubclass = 0;
    void PreSubclassWindow() override { ++m_nPreSubclass; }
    void OnColumnClick(NMHDR*, LRESULT* pResult) {
        g_log.push_back("child column click");
        *pResult = 0;
    }
    void OnDestroy() {
        g_log.push_back("child destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChildWnd, CWnd)
ON_NOTIFY_REFLECT(kColumnClick, OnColumnClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A child whose own class adds nothing: its base's map must still apply.
class CDerivedChildWnd : public CChildWnd {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedChildWnd, CChildWnd)
END_MESSAGE_MAP()

class WndTest : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        m_pParentWidget = new QWidget;
        m_pChildWidget = new QWidget(m_pParentWidget);
        uiqt::SetCtrlId(m_pChildWidget, kControlId);
    }
    void TearDown() override { delete m_pParentWidget; }

    LRESULT Notify(UINT code) {
        NMHDR hdr{uiqt::ToHwnd(m_pChildWidget), kControlId, code};
        return uiqt::SendToParent(m_pChildWidget, WM_NOTIFY, kControlId,
                                  reinterpret_cast<LPARAM>(&hdr));
    }

    QWidget* m_pParentWidget = nullptr;
    QWidget* m_pChildWidget = nullptr;
};

TEST_F(WndTest, SubclassRunsPreSubclassOnceAndRefusesSecondObject) {
    CChildWnd child;
    CChildWnd other;
    EXPECT_FALSE(child.SubclassWindow(nullptr));
    EXPECT_EQ(child.m_nPreSubclass, 0);
    ASSERT_TRUE(child.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    EXPECT_EQ(child.m_nPreSubclass, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(uiqt::ToHwnd(m_pChildWidget)), &child);
    EXPECT_FALSE(other.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    EXPECT_EQ(child.GetDlgCtrlID(), kControlId);
    EXPECT_EQ(::GetDlgItem(uiqt::ToHwnd(m_pParentWidget), kControlId), child.m_hWnd);
}

TEST_F(WndTest, ReflectedNotificationNeverReachesParent) {
    CParentWnd parent;
    CDerivedChildWnd child;
    ASSERT_TRUE(parent.Attach(uiqt::ToHwnd(m_pParentWidget)));
    ASSERT_TRUE(child.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    EXPECT_EQ(child.GetParent(), &parent);

    Notify(kColumnClick);
    EXPECT_EQ(g_log, std::vector<std::string>{"child column click"});

    g_log.clear();
    EXPECT_EQ(Notify(kOtherCode), 7);
    EXPECT_EQ(g_log, std::vector<std::string>{"parent other"});
}

TEST_F(WndTest, NotificationWithoutParentObjectIsReflectedToControl) {
    CChildWnd child;
    ASSERT_TRUE(child.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    Notify(kColumnClick);
    EXPECT_EQ(g_log, std::vector<std::string>{"child column click"});
}

TEST_F(WndTest, ParentSeesNotificationOfAControlWithoutObject) {
    CParentWnd parent;
    ASSERT_TRUE(parent.Attach(uiqt::ToHwnd(m_pParentWidget)));
    Notify(kColumnClick);
    EXPECT_EQ(g_log, std::vector<std::string>{"parent column click"});
}

TEST_F(WndTest, CommandsAndPlainMessagesReachTheirHandlers) {
    CParentWnd parent;
    ASSERT_TRUE(parent.Attach(uiqt::ToHwnd(m_pParentWidget)));
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"parent fix"});
    EXPECT_EQ(parent.SendMessage(WM_USER + 1, 40, 2), 42);
    EXPECT_EQ(parent.SendMessage(WM_USER + 2, 40, 2), 0);
}

TEST_F(WndTest, DestroyWindowSendsDestroyOuterFirstThenDetaches) {
    CParentWnd parent;
    CChildWnd child;
    ASSERT_TRUE(parent.Attach(uiqt::ToHwnd(m_pParentWidget)));
    ASSERT_TRUE(child.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    m_pParentWidget = nullptr;  // DestroyWindow deletes it
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent destroy", "child destroy"}));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(parent.DestroyWindow());
}

TEST_F(WndTest, ObjectDestroyedBeforeWindowOnlyDetaches) {
    {
        CChildWnd child;
        ASSERT_TRUE(child.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(uiqt::ToHwnd(m_pChildWidget)), nullptr);
    EXPECT_TRUE(g_log.empty());
    CChildWnd again;
    EXPECT_TRUE(again.SubclassWindow(uiqt::ToHwnd(m_pChildWidget)));
}

TEST_F(WndTest, WindowTextRoundTripsAsUtf8Bytes) {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(uiqt::ToHwnd(m_pParentWidget)));
    wnd.SetWindowText("/tmp/日誌M.dat");
    char buffer[8];
    EXPECT_EQ(wnd.GetWindowText(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "/tmp/\xE6\x97");
    EXPECT_EQ(wnd.GetWindowTextLength(), 16);
}

// A path's underscores on a message's last line: the Ming face draws "_" below the line
// box of a line of Latin letters alone, where the label used to cut it off.
TEST(MessageBoxTest, UnderscoresOfTheLastLineAreDrawn) {
    QWidget owner;
    owner.setFont(QFont(QStringLiteral("AR PL UMing TW"), 9));
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(uiqt::ToHwnd(&owner)));
    int nDark = -1;
    testing_modal::WhenModal<QMessageBox>([&](QMessageBox* box) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const QImage image = label->grab().toImage();
            nDark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    nDark += qGray(image.pixel(x, y)) < 128;
                }
            }
        }
        box->accept();
    });
    wnd.MessageBox("________");
    wnd.Detach();
    EXPECT_GT(nDark, 8);
}

}  // namespace
