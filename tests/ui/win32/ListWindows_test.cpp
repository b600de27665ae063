// The report list, its header and device contexts on Windows: a list that keeps its rows
// answers the system's list from them, the header's items round-trip, and CDC draws through
// GDI with the original platform's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/win32/GdiSurface.h"
#include "tests/app/win32/WinDriver.h"
#include "tests/ui/win32/NativeFixture.h"

namespace {

constexpr UINT kListId = 1002;

class ListWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        m_hParent = static_cast<HWND>(fixture::MakeWindow());
        ASSERT_TRUE(m_parent.Attach(m_hParent));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 280, 180},
                                  &m_parent, kListId));
        m_list.InsertColumn(0, "時間");
        m_list.InsertColumn(1, "值", LVCFMT_RIGHT, 60);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    void AddRow(const char* time, const char* value, LPARAM data) {
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), time);
        m_list.SetItemText(nRow, 1, value);
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(data));
    }

    // The rows as the system's list shows them.
    std::vector<std::string> Shown(int nColumn) {
        std::vector<std::string> cells;
        for (int i = 0; i < windriver::RowCount(m_list.m_hWnd); ++i) {
            cells.push_back(windriver::CellText(m_list.m_hWnd, i, nColumn));
        }
        return cells;
    }

    HWND m_hParent = nullptr;
    CWnd m_parent;
    CListCtrl m_list;
};

TEST_F(ListWindowsTest, KeptRowsAreWhatTheSystemsListShows) {
    AddRow("10:00", "1.5", 3);
    AddRow("10:01", "−2", 1);
    EXPECT_EQ(m_list.GetStyle() & LVS_OWNERDATA, 0u);
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"10:00", "10:01"}));
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"1.5", "−2"}));
    char szText[4];
    EXPECT_EQ(m_list.GetItemText(1, 1, szText, sizeof szText), 3);  // "−" is three bytes
    EXPECT_EQ(m_list.GetItemData(0), 3u);
    EXPECT_FALSE(m_list.SetItemText(0, 2, "no such column"));
    EXPECT_EQ(m_list.InsertItem(0, "only appended"), -1);
}

TEST_F(ListWindowsTest, SortKeepsEqualRowsInOrderAndShowsTheNewOrder) {
    AddRow("a", "2", 2);
    AddRow("b", "1", 1);
    AddRow("c", "2", 2);
    AddRow("d", "0", 0);
    ASSERT_TRUE(
        m_list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0));
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"d", "b", "a", "c"}));
    EXPECT_EQ(m_list.GetItemData(3), 2u);
}

TEST_F(ListWindowsTest, SelectionIsTheSystemsAndComesBackAsRuns) {
    for (const char* time : {"0", "1", "2", "3", "4", "5"}) {
        AddRow(time, "", 0);
    }
    ASSERT_TRUE(SelectRowRuns(m_list, {{1, 2}, {4, 4}}, 4));
    EXPECT_EQ(m_list.GetSelectedCount(), 3u);
    EXPECT_EQ(GetSelectedRowRuns(m_list), (std::vector<std::pair<int, int>>{{1, 2}, {4, 4}}));
    EXPECT_EQ(GetCurrentRow(m_list), 4);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(m_list.GetNextItem(2, LVNI_SELECTED), 4);
    ASSERT_TRUE(SelectOnlyRow(m_list, 5));
    EXPECT_EQ(GetSelectedRowRuns(m_list), (std::vector<std::pair<int, int>>{{5, 5}}));
    ASSERT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(windriver::RowCount(m_list.m_hWnd), 0);
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
}

TEST_F(ListWindowsTest, HeaderItemsRoundTrip) {
    CHeaderCtrl* pHeader = m_list.GetHeaderCtrl();
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->GetItemCount(), 2);
    char szText[16];
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    ASSERT_TRUE(pHeader->GetItem(1, &item));
    EXPECT_STREQ(szText, "值");
    EXPECT_EQ(item.cxy, 60);
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);

    HDITEM change{};
    change.mask = HDI_TEXT | HDI_FORMAT;
    change.pszText = const_cast<LPSTR>("平均值");
    change.fmt = item.fmt | HDF_OWNERDRAW;
    ASSERT_TRUE(pHeader->SetItem(1, &change));
    item.cchTextMax = 7;  // room for two of the three characters
    ASSERT_TRUE(pHeader->GetItem(1, &item));
    EXPECT_STREQ(szText, "平均");
    EXPECT_NE(item.fmt & HDF_OWNERDRAW, 0);
    EXPECT_FALSE(pHeader->GetItem(2, &item));
}

// A device context of the system as CDC draws on it.
class GdiTest : public testing::Test {
protected:
    void SetUp() override {
        m_hNativeDc = fixture::MakeBitmapDc(32, 32);
        m_surface = std::make_unique<uiwin::GdiSurface>(m_hNativeDc);
        m_dc.Attach(m_surface->GetHdc());
    }
    void TearDown() override {
        m_dc.Detach();
        m_surface.reset();
        fixture::DeleteBitmapDc(m_hNativeDc);
    }
    COLORREF Pixel(int x, int y) { return fixture::PixelAt(m_hNativeDc, x, y); }

    void* m_hNativeDc = nullptr;
    std::unique_ptr<uiwin::GdiSurface> m_surface;
    CDC m_dc;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(GdiTest, LineToLeavesOutItsEndPoint) {
    CPen pen(PS_SOLID, 1, kRed);
    CPen* pOld = m_dc.SelectObject(&pen);
    m_dc.MoveTo(2, 5);
    m_dc.LineTo(10, 5);
    m_dc.SelectObject(pOld);
    EXPECT_EQ(Pixel(2, 5), kRed);
    EXPECT_EQ(Pixel(9, 5), kRed);
    EXPECT_EQ(Pixel(10, 5), kWhite);
}

TEST_F(GdiTest, FillStaysInsideTheClipAndRestoreLiftsIt) {
    const int nSaved = m_dc.SaveDC();
    CRgn region;
    const RECT clip{0, 0, 8, 8};
    region.CreateRectRgnIndirect(&clip);
    m_dc.SelectObject(&region);
    CBrush brush(kBlue);
    const RECT all{0, 0, 32, 32};
    m_dc.FillRect(&all, &brush);
    EXPECT_EQ(Pixel(7, 7), kBlue);
    EXPECT_EQ(Pixel(8, 8), kWhite);
    m_dc.RestoreDC(nSaved);
    m_dc.FillRect(&all, &brush);
    EXPECT_EQ(Pixel(20, 20), kBlue);
}

TEST_F(GdiTest, TextMeasuresWiderForMoreOfIt) {
    const SIZE one = m_dc.GetTextExtent("值", -1);
    const SIZE three = m_dc.GetTextExtent("平均值", -1);
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 0);
    EXPECT_GT(three.cx, 2 * one.cx);
}

}  // namespace
