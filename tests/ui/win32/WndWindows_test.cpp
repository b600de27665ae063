// The class library's windows on Windows: objects bound to real windows, the system's
// messages reaching their maps, reflection, destruction, texts at the UTF-16 boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"
#include "tests/ui/win32/NativeFixture.h"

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
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_WM_DESTROY()
ON_NOTIFY(kColumnClick, kControlId, OnChildColumnClick)
ON_NOTIFY(kOtherCode, kControlId, OnChildOther)
ON_BN_CLICKED(4, OnFix)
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

class WndWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        m_hParent = static_cast<HWND>(fixture::MakeWindow());
        m_hChild = static_cast<HWND>(fixture::MakeChild(m_hParent, kControlId));
        ASSERT_NE(m_hParent, nullptr);
        ASSERT_NE(m_hChild, nullptr);
    }
    void TearDown() override { fixture::DestroyNative(m_hParent); }

    HWND m_hParent = nullptr;
    HWND m_hChild = nullptr;
};

TEST_F(WndWindowsTest, SubclassRunsPreSubclassOnceAndRefusesSecondObject) {
    CChildWnd child;
    CChildWnd other;
    EXPECT_FALSE(child.SubclassWindow(nullptr));
    ASSERT_TRUE(child.SubclassWindow(m_hChild));
    EXPECT_EQ(child.m_nPreSubclass, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(m_hChild), &child);
    EXPECT_FALSE(other.SubclassWindow(m_hChild));
    EXPECT_EQ(child.GetDlgCtrlID(), kControlId);
    EXPECT_EQ(::GetDlgItem(m_hParent, kControlId), child.m_hWnd);
}

// The system's WM_NOTIFY, sent to the parent window, as a control sends it.
struct NotifyCase {
    const char* name;
    bool bParentObject;
    bool bChildObject;
    UINT nCode;
    std::vector<std::string> log;
    intptr_t nResult;
};

const NotifyCase kNotifyCases[] = {
    {"ReflectedNeverReachesParent", true, true, kColumnClick, {"child column click"}, 0},
    {"UnreflectedReachesParent", true, true, kOtherCode, {"parent other"}, 7},
    {"WithoutParentObjectGoesToControl", false, true, kColumnClick, {"child column click"}, 0},
    {"OfControlWithoutObjectReachesParent", true, false, kColumnClick, {"parent column click"}, 0},
    {"WithNoObjectsIsTheSystems", false, false, kColumnClick, {}, 0},
};

class NotifyTest : public WndWindowsTest, public testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyTest, ReachesTheHandlerItShould) {
    const NotifyCase& c = GetParam();
    CParentWnd parent;
    CChildWnd child;
    if (c.bParentObject) {
        ASSERT_TRUE(parent.Attach(m_hParent));
    }
    if (c.bChildObject) {
        ASSERT_TRUE(child.SubclassWindow(m_hChild));
    }
    EXPECT_EQ(fixture::NotifyParent(m_hChild, c.nCode), c.nResult);
    EXPECT_EQ(g_log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifyTest, testing::ValuesIn(kNotifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WndWindowsTest, SystemsCommandsReachTheMapOnly) {
    CParentWnd parent;
    ASSERT_TRUE(parent.Attach(m_hParent));
    fixture::Command(m_hParent, 4, BN_CLICKED);
    fixture::Command(m_hParent, 5, BN_CLICKED);
    EXPECT_EQ(g_log, std::vector<std::string>{"parent fix"});
}

TEST_F(WndWindowsTest, DestroyWindowSendsDestroyOuterFirstThenDetaches) {
    CParentWnd parent;
    CChildWnd child;
    ASSERT_TRUE(parent.Attach(m_hParent));
    ASSERT_TRUE(child.SubclassWindow(m_hChild));
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent destroy", "child destroy"}));
    EXPECT_FALSE(fixture::NativeExists(m_hParent));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(parent.DestroyWindow());
}

TEST_F(WndWindowsTest, ObjectDestroyedBeforeWindowOnlyDetaches) {
    {
        CChildWnd child;
        ASSERT_TRUE(child.SubclassWindow(m_hChild));
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(m_hChild), nullptr);
    EXPECT_TRUE(fixture::NativeExists(m_hChild));
    // Its messages are the system's again.
    EXPECT_EQ(fixture::NotifyParent(m_hChild, kColumnClick), 0);
    EXPECT_TRUE(g_log.empty());
    CChildWnd again;
    EXPECT_TRUE(again.SubclassWindow(m_hChild));
}

TEST_F(WndWindowsTest, WindowTextIsUtf8HereAndUtf16ToTheSystem) {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(m_hParent));
    wnd.SetWindowText("C:\\記錄\\日誌M.dat");
    EXPECT_EQ(fixture::NativeTitle(m_hParent), "C:\\記錄\\日誌M.dat");
    char buffer[8];
    EXPECT_EQ(wnd.GetWindowText(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "C:\\\xE8\xA8\x98\xE9");
    EXPECT_EQ(wnd.GetWindowTextLength(), 21);
    // WM_SETTEXT of the class library carries UTF-8 too.
    ::SendMessage(m_hParent, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ωμέγα"));
    EXPECT_EQ(fixture::NativeTitle(m_hParent), "Ωμέγα");
}

}  // namespace
