// The class library's window contract, the same on every backend: objects bound to
// windows, messages reaching their maps, reflection, destruction, texts in UTF-8. Built
// into the Linux suite and the Windows suite, each giving its own windows (WndContract.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"
#include "tests/ui/WndContract.h"

namespace {

using namespace wnd_contract;

// The codes are negative numbers cast to UINT, the type in which NMHDR and the message maps carry
// them; a comparison with the signed value would be between mixed types.
constexpr UINT kColumnClick = static_cast<UINT>(-108);
constexpr UINT kOtherCode = static_cast<UINT>(-2);
constexpr int kControlId = 1001;

// Handlers of parent and child write to the same log, so its order also tells which window was
// reached first. It outlives a test, hence the clear in SetUp.
std::vector<std::string> g_log;

class CParentWnd : public CWnd {
public:
    void OnDestroy() { g_log.push_back("parent destroy"); }
    // Leaves *pResult as it came, so the 0 expected in OfControlWithoutObjectReachesParent is not
    // written here.
    void OnChildColumnClick(NMHDR*, LRESULT*) { g_log.push_back("parent column click"); }
    // Sets a result other than 0, so that a test can tell the handler's answer coming back to the
    // sender from a default one.
    void OnChildOther(NMHDR*, LRESULT* pResult) {
        g_log.push_back("parent other");
        *pResult = 7;
    }
    void OnFix() { g_log.push_back("parent fix"); }
    // Adds the two parameters so that one number shows both arrived: 40 and 2 give 42.
    LRESULT OnUser(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
    DECLARE_MESSAGE_MAP()
};

// A notification has to match both the code and the control id. Button 5 and WM_USER + 2 have no
// entry on purpose: the tests send them to see that nothing here runs.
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
    // Counts its calls, so a test can see that a refused SubclassWindow never got this far.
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

// kColumnClick is reflected here although the parent's map has an entry for it too, which lets the
// cases show who wins. kOtherCode has no entry, so it goes on to the parent.
BEGIN_MESSAGE_MAP(CChildWnd, CWnd)
ON_NOTIFY_REFLECT(kColumnClick, OnColumnClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A child whose own class adds nothing: its base's map must still apply.
class CDerivedChildWnd : public CChildWnd {
    DECLARE_MESSAGE_MAP()
};

// The second name is the class whose map is searched when this empty one has no match; with CWnd
// there, the column click would miss CChildWnd's handler.
BEGIN_MESSAGE_MAP(CDerivedChildWnd, CChildWnd)
END_MESSAGE_MAP()

class WndContract : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        m_hParent = MakeWindow();
        ASSERT_NE(m_hParent, nullptr);
        m_hChild = MakeChild(m_hParent, kControlId);
        ASSERT_NE(m_hChild, nullptr);
    }
    // Runs after the test's own CWnd objects have gone, so the windows still left go with no
    // object bound. A test may already have destroyed the parent itself.
    void TearDown() override { DestroyNative(m_hParent); }

    HWND m_hParent = nullptr;
    HWND m_hChild = nullptr;
};

TEST_F(WndContract, SubclassRunsPreSubclassOnceAndRefusesSecondObject) {
    CChildWnd child;
    CChildWnd other;
    EXPECT_FALSE(child.SubclassWindow(nullptr));
    EXPECT_EQ(child.m_nPreSubclass, 0);
    ASSERT_TRUE(child.SubclassWindow(m_hChild));
    EXPECT_EQ(child.m_nPreSubclass, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(m_hChild), &child);
    // The window keeps its first object: the refusal must neither run the second object's
    // PreSubclassWindow nor disturb the binding checked below.
    EXPECT_FALSE(other.SubclassWindow(m_hChild));
    EXPECT_EQ(other.m_nPreSubclass, 0);
    EXPECT_EQ(child.GetDlgCtrlID(), kControlId);
    EXPECT_EQ(::GetDlgItem(m_hParent, kControlId), child.m_hWnd);
}

// A control's WM_NOTIFY to its parent window, with objects on either side or none.
enum class Child { None, Own, Derived };

// The log is compared whole, so a handler that runs in addition fails the case as much as one that
// is missing. The name becomes part of the test's name and must be unique, of letters, digits and
// underscores.
struct NotifyCase {
    const char* name;
    bool bParentObject;
    Child child;
    UINT nCode;
    std::vector<std::string> log;
    LRESULT nResult;
};

const NotifyCase kNotifyCases[] = {
    {"ReflectedNeverReachesParent", true, Child::Own, kColumnClick, {"child column click"}, 0},
    {"ReflectedThroughTheBaseClassMap",
     true,
     Child::Derived,
     kColumnClick,
     {"child column click"},
     0},
    {"UnreflectedReachesParent", true, Child::Derived, kOtherCode, {"parent other"}, 7},
    {"WithoutParentObjectGoesToControl",
     false,
     Child::Own,
     kColumnClick,
     {"child column click"},
     0},
    {"OfControlWithoutObjectReachesParent",
     true,
     Child::None,
     kColumnClick,
     {"parent column click"},
     0},
    {"WithNoObjectsIsTheToolkits", false, Child::None, kColumnClick, {}, 0},
};

class NotifyContract : public WndContract, public testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyContract, ReachesTheHandlerItShould) {
    const NotifyCase& c = GetParam();
    // All three objects are made for each case, but those not bound below have no window and so
    // log nothing.
    CParentWnd parent;
    CChildWnd child;
    CDerivedChildWnd derived;
    if (c.bParentObject) {
        ASSERT_TRUE(parent.Attach(m_hParent));
    }
    CChildWnd* pChild = c.child == Child::Own       ? &child
                        : c.child == Child::Derived ? &derived
                                                    : nullptr;
    if (pChild != nullptr) {
        ASSERT_TRUE(pChild->SubclassWindow(m_hChild));
        EXPECT_EQ(pChild->GetParent(), c.bParentObject ? &parent : nullptr);
    }
    EXPECT_EQ(NotifyParent(m_hChild, c.nCode), c.nResult);
    EXPECT_EQ(g_log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifyContract, testing::ValuesIn(kNotifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WndContract, CommandsAndPlainMessagesReachTheMapOnly) {
    CParentWnd parent;
    ASSERT_TRUE(parent.Attach(m_hParent));
    Command(m_hParent, 4, BN_CLICKED);
    // No map entry has id 5, so the log keeps the single line that button 4 wrote.
    Command(m_hParent, 5, BN_CLICKED);
    EXPECT_EQ(g_log, std::vector<std::string>{"parent fix"});
    EXPECT_EQ(parent.SendMessage(WM_USER + 1, 40, 2), 42);
    EXPECT_EQ(parent.SendMessage(WM_USER + 2, 40, 2), 0);
}

TEST_F(WndContract, DestroyWindowSendsDestroyOuterFirstThenDetaches) {
    CParentWnd parent;
    CChildWnd child;
    ASSERT_TRUE(parent.Attach(m_hParent));
    ASSERT_TRUE(child.SubclassWindow(m_hChild));
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent destroy", "child destroy"}));
    EXPECT_FALSE(NativeExists(m_hParent));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    // Only the parent was told to go; the child's object must still let go of its handle, as its
    // window went along.
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(parent.DestroyWindow());
}

TEST_F(WndContract, ObjectDestroyedBeforeWindowOnlyDetaches) {
    {
        CChildWnd child;
        ASSERT_TRUE(child.SubclassWindow(m_hChild));
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(m_hChild), nullptr);
    EXPECT_TRUE(NativeExists(m_hChild));
    // Its messages are the toolkit's again.
    EXPECT_EQ(NotifyParent(m_hChild, kColumnClick), 0);
    EXPECT_TRUE(g_log.empty());
    CChildWnd again;
    // Works only if the first object's end removed its binding, since a window refuses a second
    // object.
    EXPECT_TRUE(again.SubclassWindow(m_hChild));
}

// Texts are UTF-8 bytes to the program whatever the toolkit keeps; a short buffer takes
// what fits, even part of a character.
TEST_F(WndContract, WindowTextIsUtf8Bytes) {
    // Lengths count bytes: "/tmp/" is 5, the two characters 3 each and "M.dat" 5, in all 16. The
    // buffer of 8 holds 7 and the zero, so the first text ends after two of the three bytes of its
    // first wide character.
    const struct {
        const char* pszText;
        const char* pszFirstSeven;
        int nLength;
    } cases[] = {
        {"/tmp/日誌M.dat", "/tmp/\xE6\x97", 16},
        {"C:\\記錄\\日誌M.dat", "C:\\\xE8\xA8\x98\xE9", 21},
    };
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(m_hParent));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        wnd.SetWindowText(c.pszText);
        EXPECT_EQ(NativeTitle(m_hParent), c.pszText);
        char buffer[8];
        EXPECT_EQ(wnd.GetWindowText(buffer, sizeof buffer), 7);
        EXPECT_STREQ(buffer, c.pszFirstSeven);
        EXPECT_EQ(wnd.GetWindowTextLength(), c.nLength);
    }
    // WM_SETTEXT of the class library carries UTF-8 too.
    ::SendMessage(m_hParent, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ωμέγα"));
    EXPECT_EQ(NativeTitle(m_hParent), "Ωμέγα");
}

}  // namespace
