// The Windows list's look beyond its texts: rows in their shade's colours (a selected one in
// the selection's, its band kept), a row's tip, the line under the rows as a window below the
// list that never covers its last row and keeps its place as the parent grows, whole in its
// tooltip when cut, and the empty list's hint, until the first row.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ui/Dc.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/RowShades.h"
#include "platform/ui/WindowAdditions.h"
#include "tests/ui/win32/LookFixture.h"
#include "tests/ui/win32/NativeFixture.h"

namespace {

constexpr UINT kListId = 1003;
constexpr int kColumnWidth = 90;
constexpr unsigned kEndKey = 0x23;  // VK_END

class ShadedRows final : public RowSource {
public:
    int m_nRows = 0;
    std::map<int, RowShade> m_shades;
    std::map<int, std::string> m_tips;

    int RowCount() const override { return m_nRows; }
    std::string_view CellText(int nRow, int nColumn) override {
        m_text = std::to_string(nRow) + ":" + std::to_string(nColumn);
        return m_text;
    }
    RowShade ShadeOf(int nRow) override {
        const auto found = m_shades.find(nRow);
        return found != m_shades.end() ? found->second : RowShade::None;
    }
    std::string_view RowTip(int nRow) override {
        const auto found = m_tips.find(nRow);
        return found != m_tips.end() ? std::string_view(found->second) : std::string_view();
    }

private:
    std::string m_text;
};

class ListLookWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        m_hParent = fixture::MakePopup();
        look::ResizeClient(m_hParent, 420, 320);
        ASSERT_TRUE(m_parent.Attach(static_cast<HWND>(m_hParent)));
        ASSERT_TRUE(
            m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                          RECT{10, 10, 410, 310}, &m_parent, kListId));
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        for (int i = 0; i < 3; ++i) {
            m_list.InsertColumn(i, ("欄" + std::to_string(i)).c_str(), LVCFMT_LEFT, kColumnWidth);
        }
        m_list.SetRowSource(&m_rows);
    }
    void TearDown() override {
        m_list.SetRowSource(nullptr);
        m_parent.DestroyWindow();
    }

    void ShowRows(int nRows) {
        m_rows.m_nRows = nRows;
        m_list.SetItemCountEx(nRows);
        fixture::ShowAndPaint(m_hParent);
    }
    // Right of the first cell's text, where the row's background shows.
    uint32_t RowBackground(int nRow) {
        const look::Box row = look::RowBox(m_list.m_hWnd, nRow);
        return look::ClientPixel(m_list.m_hWnd, kColumnWidth - 10, (row.top + row.bottom) / 2);
    }
    uint32_t RowEdge(int nRow) {
        const look::Box row = look::RowBox(m_list.m_hWnd, nRow);
        return look::ClientPixel(m_list.m_hWnd, 1, (row.top + row.bottom) / 2);
    }
    static long Height(const look::Box& box) { return box.bottom - box.top; }

    void* m_hParent = nullptr;
    CWnd m_parent;
    CListCtrl m_list;
    ShadedRows m_rows;
};

struct ShadeCase {
    const char* name;
    RowShade shade;
    bool bSelected;
};

void PrintTo(const ShadeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShadeWindowsTest : public ListLookWindowsTest,
                         public testing::WithParamInterface<ShadeCase> {};

TEST_P(ShadeWindowsTest, ARowPaintsItsShade) {
    const ShadeCase& c = GetParam();
    m_rows.m_shades[2] = c.shade;
    ShowRows(10);
    if (c.bSelected) {
        look::Select(m_list.m_hWnd, 2);
        look::PaintNow(m_hParent);
    }
    const uint32_t crWindow = look::SystemColor(COLOR_WINDOW);
    const uint32_t crCell = RowBackground(2);
    if (c.bSelected) {
        EXPECT_TRUE(crCell == look::SystemColor(COLOR_HIGHLIGHT) ||
                    crCell == look::SystemColor(COLOR_BTNFACE))
            << std::hex << crCell;
    } else if (c.shade == RowShade::None) {
        EXPECT_EQ(crCell, crWindow) << std::hex << crCell;
    } else {
        EXPECT_EQ(crCell, ShadeBackground(c.shade)) << std::hex << crCell;
    }
    if (c.shade != RowShade::None) {
        EXPECT_EQ(RowEdge(2), ShadeEdge(c.shade)) << std::hex << RowEdge(2);
    }
    EXPECT_EQ(RowBackground(1), crWindow);
    EXPECT_EQ(RowBackground(3), crWindow);
    EXPECT_EQ(RowEdge(3), crWindow);
}

INSTANTIATE_TEST_SUITE_P(Shades, ShadeWindowsTest,
                         testing::Values(ShadeCase{"plain", RowShade::None, false},
                                         ShadeCase{"problem", RowShade::Problem, false},
                                         ShadeCase{"flagged", RowShade::Flagged, false},
                                         ShadeCase{"selectedProblem", RowShade::Problem, true}),
                         [](const testing::TestParamInfo<ShadeCase>& info) {
                             return std::string(info.param.name);
                         });

// The system asks the parent for a row's tip: the source's word, in UTF-16; a row without
// one keeps the list's own (the whole text of a cell it cut).
TEST_F(ListLookWindowsTest, ARowsTipIsTheSourcesWord) {
    m_rows.m_tips[1] = "時間不在整分：差 30 秒";
    ShowRows(5);
    EXPECT_EQ(look::AskedTip(m_list.m_hWnd, 1, ""), "時間不在整分：差 30 秒");
    EXPECT_EQ(look::AskedTip(m_list.m_hWnd, 2, "2:0 cut"), "2:0 cut");
    EXPECT_EQ(look::AskedTip(m_list.m_hWnd, 99, ""), "");
}

// The line is a sibling right below the list, which gives it its height and gets it back;
// cut at a narrow width, its whole text is its tooltip.
TEST_F(ListLookWindowsTest, TheFooterStandsBelowTheListWholeInItsTip) {
    ShowRows(100);
    const look::Box before = look::BoxInParent(m_list.m_hWnd);
    const std::string line = "已找過列表的一端，從另一端接著找：第 12 列「03 1 1 X」，共 6 筆記錄";
    ASSERT_TRUE(SetListFooter(m_list, CString(line.c_str())));
    void* hFooter = look::FooterOf(m_list.m_hWnd);
    ASSERT_NE(hFooter, nullptr);
    const look::Box list = look::BoxInParent(m_list.m_hWnd);
    const look::Box footer = look::BoxInParent(hFooter);
    EXPECT_EQ(list.top, before.top);
    EXPECT_EQ(list.bottom, footer.top);
    EXPECT_EQ(footer.bottom, before.bottom);
    EXPECT_EQ(footer.left, before.left);
    EXPECT_EQ(footer.right, before.right);
    EXPECT_EQ(fixture::NativeTitle(hFooter), line);
    EXPECT_EQ(look::FooterTip(hFooter), line);  // 400 pixels are too few for it

    // End: the last row wholly in the list's client area, which the line does not overlap.
    look::Press(m_list.m_hWnd, kEndKey);
    fixture::ShowAndPaint(m_hParent);
    const look::Box last = look::RowBox(m_list.m_hWnd, 99);
    EXPECT_LE(last.bottom, look::ClientBox(m_list.m_hWnd).bottom);
    EXPECT_GE(last.top, 0);

    ASSERT_TRUE(SetListFooter(m_list, CString("共 6 筆記錄")));
    EXPECT_EQ(look::FooterOf(m_list.m_hWnd), hFooter);
    EXPECT_EQ(look::FooterTip(hFooter), "");

    ASSERT_TRUE(SetListFooter(m_list, CString("")));
    EXPECT_EQ(look::FooterOf(m_list.m_hWnd), nullptr);
    EXPECT_EQ(look::BoxInParent(m_list.m_hWnd).bottom, before.bottom);
}

// A parent that grows moves the line with the list's foot, and the room it gives back after
// the resize is the list's.
TEST_F(ListLookWindowsTest, TheFooterFollowsTheListAsTheParentResizes) {
    ShowRows(20);
    const ControlAnchor anchors[] = {
        {static_cast<int>(kListId), ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM}};
    ASSERT_TRUE(EnableDialogResizing(m_parent, anchors));
    const look::Box before = look::BoxInParent(m_list.m_hWnd);
    ASSERT_TRUE(SetListFooter(m_list, CString("第 1 列")));
    ASSERT_TRUE(SetListFooterLegend(m_list, {{RowShade::Problem, CString("要修復")}}));
    void* hFooter = look::FooterOf(m_list.m_hWnd);
    ASSERT_NE(hFooter, nullptr);
    const long nFooter = Height(look::BoxInParent(hFooter));
    ASSERT_GT(nFooter, 0);

    look::ResizeClient(m_hParent, 520, 420);
    const look::Box list = look::BoxInParent(m_list.m_hWnd);
    const look::Box footer = look::BoxInParent(hFooter);
    EXPECT_EQ(footer.bottom, before.bottom + 100);
    EXPECT_EQ(list.bottom, footer.top);
    EXPECT_EQ(footer.right, before.right + 100);
    EXPECT_EQ(Height(footer), nFooter);

    // The legend alone keeps the line; neither, and the list reaches the foot again.
    ASSERT_TRUE(SetListFooter(m_list, CString("")));
    EXPECT_EQ(look::FooterOf(m_list.m_hWnd), hFooter);
    ASSERT_TRUE(SetListFooterLegend(m_list, {}));
    EXPECT_EQ(look::FooterOf(m_list.m_hWnd), nullptr);
    EXPECT_EQ(look::BoxInParent(m_list.m_hWnd).bottom, before.bottom + 100);
    look::ResizeClient(m_hParent, 420, 320);
    EXPECT_EQ(look::BoxInParent(m_list.m_hWnd).bottom, before.bottom);
}

// The legend's swatches in the rows' colours.
TEST_F(ListLookWindowsTest, TheLegendShowsTheShadesColours) {
    ShowRows(3);
    ASSERT_TRUE(SetListFooter(m_list, CString("共 3 筆記錄")));
    ASSERT_TRUE(SetListFooterLegend(
        m_list, {{RowShade::Problem, CString("要修復")}, {RowShade::Flagged, CString("有旗標")}}));
    void* hFooter = look::FooterOf(m_list.m_hWnd);
    ASSERT_NE(hFooter, nullptr);
    fixture::ShowAndPaint(m_hParent);
    const look::Box box = look::ClientBox(hFooter);
    auto count = [&](uint32_t crColor) {
        int n = 0;
        for (long y = box.top; y < box.bottom; ++y) {
            for (long x = box.right / 2; x < box.right; ++x) {
                n +=
                    look::ClientPixel(hFooter, static_cast<int>(x), static_cast<int>(y)) == crColor;
            }
        }
        return n;
    };
    EXPECT_GT(count(ShadeBackground(RowShade::Problem)), 4);
    EXPECT_GT(count(ShadeBackground(RowShade::Flagged)), 4);
    EXPECT_GT(count(ShadeEdge(RowShade::Flagged)), 4);
}

// The hint: the system's empty text where it asks for one, else painted over the empty list;
// gone with the first row.
TEST_F(ListLookWindowsTest, TheEmptyListsHintShowsUntilTheFirstRow) {
    const std::string hint =
        "按「瀏覽」選擇記錄檔，或把記錄檔拖放到這裡（也可以用 quarnel 檔案 開啟）。";
    ShowRows(0);
    const look::Box client = look::ClientBox(m_list.m_hWnd);
    const look::Box middle{20, client.bottom / 2 - 40, client.right - 20, client.bottom / 2 + 40};
    const uint32_t crWindow = look::SystemColor(COLOR_WINDOW);
    EXPECT_EQ(look::PixelsOtherThan(m_list.m_hWnd, middle, crWindow, crWindow), 0);
    bool bAnswered = true;
    EXPECT_EQ(look::AskedEmptyText(m_list.m_hWnd, &bAnswered), "");
    EXPECT_FALSE(bAnswered);

    ASSERT_TRUE(SetListEmptyHint(m_list, CString(hint.c_str())));
    fixture::ShowAndPaint(m_hParent);
    EXPECT_GT(look::PixelsOtherThan(m_list.m_hWnd, middle, crWindow, crWindow), 50);
    EXPECT_EQ(look::AskedEmptyText(m_list.m_hWnd, &bAnswered), hint);
    EXPECT_TRUE(bAnswered);

    ShowRows(1);
    const look::Box below{0, look::RowBox(m_list.m_hWnd, 0).bottom + 1, client.right,
                          client.bottom};
    EXPECT_EQ(look::PixelsOtherThan(m_list.m_hWnd, below, crWindow, crWindow), 0);
    ShowRows(0);
    EXPECT_GT(look::PixelsOtherThan(m_list.m_hWnd, middle, crWindow, crWindow), 50);
}

}  // namespace
