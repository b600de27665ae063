// The report list, its header and device contexts on Windows: the system's list asks the
// list's row source (the rows given one by one, or an owner's) for what it shows, the
// header's items round-trip, and CDC draws through GDI with the original platform's pixels.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/win32/GdiSurface.h"
#include "platform/ui/win32/Native.h"
#include "tests/app/win32/WinDriver.h"
#include "tests/ui/win32/NativeFixture.h"

namespace {

// Tests that create a second list under the same parent give it kListId + 1, so the two siblings
// keep different ids.
constexpr UINT kListId = 1002;

class ListWindowsTest : public testing::Test {
protected:
    // The list is created without LVS_OWNERDATA, so it keeps the rows given to it. The second
    // column's width and alignment are read back in HeaderItemsRoundTrip.
    void SetUp() override {
        m_hParent = static_cast<HWND>(fixture::MakePopup());
        ASSERT_TRUE(m_parent.Attach(m_hParent));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 280, 180},
                                  &m_parent, kListId));
        m_list.InsertColumn(0, "時間");
        m_list.InsertColumn(1, "值", LVCFMT_RIGHT, 60);
    }
    // The list's window is a child and goes with its parent, while both objects are still members
    // of the fixture.
    void TearDown() override { m_parent.DestroyWindow(); }

    // Inserts at the current count because rows can only be appended; the index returned is then
    // used to fill in the rest of the row.
    void AddRow(const char* time, const char* value, LPARAM data) {
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), time);
        m_list.SetItemText(nRow, 1, value);
        m_list.SetItemData(nRow, static_cast<DWORD_PTR>(data));
    }

    // The rows as the system's list shows them.
    std::vector<std::string> Shown(int nColumn) {
        // Count and cells are asked of the window by its handle, not of m_list, so the result is
        // what the system's control gets from the row source.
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
    // The buffer of 4 takes the three bytes of the minus sign and the zero; the digit after it is
    // cut, and the zero is not counted in the 3 returned.
    EXPECT_EQ(m_list.GetItemText(1, 1, szText, sizeof szText), 3);  // "−" is three bytes
    EXPECT_EQ(m_list.GetItemData(0), 3u);
    EXPECT_FALSE(m_list.SetItemText(0, 2, "no such column"));
    // Two rows exist, so only index 2 would be an append; index 0 is refused.
    EXPECT_EQ(m_list.InsertItem(0, "only appended"), -1);
}

// The data are 2, 1, 2, 0: d and b come first, then a and c, which are equal and must keep the
// order in which they were added.
TEST_F(ListWindowsTest, SortKeepsEqualRowsInOrderAndShowsTheNewOrder) {
    AddRow("a", "2", 2);
    AddRow("b", "1", 1);
    AddRow("c", "2", 2);
    AddRow("d", "0", 0);
    ASSERT_TRUE(
        m_list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0));
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"d", "b", "a", "c"}));
    // The data travels with its row: the last row is now c, whose 2 replaces the 0 that d had
    // there.
    EXPECT_EQ(m_list.GetItemData(3), 2u);
}

TEST_F(ListWindowsTest, SelectionIsTheSystemsAndComesBackAsRuns) {
    for (const char* time : {"0", "1", "2", "3", "4", "5"}) {
        AddRow(time, "", 0);
    }
    // Each run names its first and last row, both included, so {1, 2} and {4, 4} are three rows;
    // the last argument is the row made current.
    ASSERT_TRUE(SelectRowRuns(m_list, {{1, 2}, {4, 4}}, 4));
    EXPECT_EQ(m_list.GetSelectedCount(), 3u);
    EXPECT_EQ(GetSelectedRowRuns(m_list), (std::vector<std::pair<int, int>>{{1, 2}, {4, 4}}));
    EXPECT_EQ(GetCurrentRow(m_list), 4);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    // The search starts after the given row, so from 2 it passes 3, which is not selected, and
    // finds 4. Starting at -1 takes in row 0.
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
    // The text is written into szText, to which item.pszText goes on pointing; the second GetItem
    // below reuses both.
    ASSERT_TRUE(pHeader->GetItem(1, &item));
    EXPECT_STREQ(szText, "值");
    EXPECT_EQ(item.cxy, 60);
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);

    HDITEM change{};
    change.mask = HDI_TEXT | HDI_FORMAT;
    // The cast is needed because pszText is a pointer to writable text, the same field serving for
    // reading and for setting.
    change.pszText = const_cast<LPSTR>("平均值");
    // Starts from the format just read, so the owner-draw bit is added without losing the
    // alignment.
    change.fmt = item.fmt | HDF_OWNERDRAW;
    ASSERT_TRUE(pHeader->SetItem(1, &change));
    // The characters take three bytes each: two are 6 bytes, and the zero makes 7.
    item.cchTextMax = 7;  // room for two of the three characters
    ASSERT_TRUE(pHeader->GetItem(1, &item));
    EXPECT_STREQ(szText, "平均");
    EXPECT_NE(item.fmt & HDF_OWNERDRAW, 0);
    EXPECT_FALSE(pHeader->GetItem(2, &item));
}

TEST_F(ListWindowsTest, RowsGivenOneByOneReachTheSystemInTheirOwnScript) {
    AddRow("2024-03-01 10:00", "溫度 21.5", 1);
    AddRow("2024-03-01 10:01", "濕度 60 %", 2);
    // A column put before others after rows exist moves their texts along.
    ASSERT_EQ(m_list.InsertColumn(1, "測站"), 1);
    // Index 1 now means the new column. Row 1 gets no text there and must show an empty cell,
    // while the old values are found in column 2.
    ASSERT_TRUE(m_list.SetItemText(0, 1, "臺北"));
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"2024-03-01 10:00", "2024-03-01 10:01"}));
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"臺北", ""}));
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"溫度 21.5", "濕度 60 %"}));
}

// A text as the system's list gives it to a program with a buffer of cchTextMax units.
struct CutCase {
    // The buffer's size counts UTF-16 units and includes the closing zero, so 4 is exactly enough
    // for three characters of one unit each.
    const char* name;
    const char* text;
    int cchTextMax;
    std::u16string expected;
};

// The clef takes two units. A buffer of 4 leaves 3 beside the zero, room for one clef and half of
// another, so one is given. In the last case the first two bytes are an unfinished character and
// become one U+FFFD, which fills the only free unit and leaves no room for the x.
const CutCase kCutCases[] = {
    {"FitsWithRoomToSpare", "記錄值", 8, u"記錄值"},
    {"FillsTheBufferExactly", "記錄值", 4, u"記錄值"},
    {"CutAfterTheCharactersThatFit", "記錄值", 3, u"記錄"},
    {"PairIsNeverHalved", "𝄞𝄞", 4, u"𝄞"},
    {"PairThatDoesNotFitIsLeftOut", "a𝄞", 3, u"a"},
    {"RoomForTheZeroAlone", "記", 1, u""},
    {"ByteThatIsNotUtf8IsOneCharacter", "\xE8\xA8x", 2, u"\uFFFD"},
};

// Without this, the test library would print a failing case's parameter as raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCutTest : public ListWindowsTest, public testing::WithParamInterface<CutCase> {};

TEST_P(TextCutTest, TextIsCutAtACharacterAndEndsInAZero) {
    const CutCase& c = GetParam();
    AddRow(c.text, "", 0);
    // Starts as false so that the check below passes only if the zero was really seen.
    bool bTerminated = false;
    EXPECT_EQ(fixture::ItemTextUnits(m_list.m_hWnd, 0, 0, c.cchTextMax, &bTerminated), c.expected);
    EXPECT_TRUE(bTerminated);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextCutTest, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListWindowsTest, SortRepaintsTheRowsInView) {
    AddRow("b", "", 2);
    AddRow("a", "", 1);
    // Painting first leaves nothing waiting to be painted, so the need for it seen after the sort
    // can only come from the sort.
    fixture::ShowAndPaint(m_hParent);
    ASSERT_FALSE(fixture::NeedsPaint(m_list.m_hWnd));
    ASSERT_TRUE(
        m_list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0));
    EXPECT_TRUE(fixture::NeedsPaint(m_list.m_hWnd));
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"a", "b"}));
}

// An owner's rows: says what it was asked, and whether it was asked once gone.
class RecordingSource final : public RowSource {
public:
    // Remembers how many hints had come when the cell was asked for; the hint then in force is the
    // one at nHintsBefore - 1.
    struct Cell {
        int nRow;
        size_t nHintsBefore;
    };

    explicit RecordingSource(int nRows) : m_nRows(nRows) {}

    int RowCount() const override { return m_nRows; }
    void PrepareRows(int nFirst, int nLast) override {
        // Once set, the flag stays set, so a single late request is still known at the end of the
        // test.
        m_bAskedWhenGone |= m_bGone;
        m_hints.emplace_back(nFirst, nLast);
    }
    std::string_view CellText(int nRow, int nColumn) override {
        m_bAskedWhenGone |= m_bGone;
        m_cells.push_back(Cell{nRow, m_hints.size()});
        // The text is kept in a member because the caller gets only a view of it, which holds
        // until the next call of CellText.
        m_text = "第" + std::to_string(nRow) + "列";
        return m_text;
    }

    // Both lists are emptied together, since each cell's nHintsBefore counts into m_hints.
    void Forget() {
        m_hints.clear();
        m_cells.clear();
    }
    // Marks the source as gone while the object still lives, so a late request is recorded instead
    // of reading freed memory.
    void Go() { m_bGone = true; }
    bool AskedWhenGone() const { return m_bAskedWhenGone; }
    const std::vector<std::pair<int, int>>& Hints() const { return m_hints; }
    const std::vector<Cell>& Cells() const { return m_cells; }

private:
    int m_nRows;
    std::string m_text;
    std::vector<std::pair<int, int>> m_hints;
    std::vector<Cell> m_cells;
    bool m_bGone = false;
    bool m_bAskedWhenGone = false;
};

constexpr DWORD kOwnerDataStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA;

TEST_F(ListWindowsTest, OwnerDataListIsAskedForTheRowsInViewAfterAHint) {
    m_list.ShowWindow(FALSE);  // out of the way of the list under test
    // Declared before the list, so it is destroyed after it and the list never holds a source that
    // has ended.
    RecordingSource source(1000);
    CListCtrl list;
    ASSERT_TRUE(list.Create(kOwnerDataStyle, RECT{0, 0, 280, 180}, &m_parent, kListId + 1));
    EXPECT_NE(list.GetStyle() & LVS_OWNERDATA, 0u);
    list.InsertColumn(0, "列");
    list.SetRowSource(&source);
    ASSERT_TRUE(list.SetItemCountEx(source.RowCount()));
    ASSERT_TRUE(list.EnsureVisible(500, FALSE));
    // Drops what was asked while the list was set up and scrolled; from here on only the painting
    // is recorded.
    source.Forget();

    fixture::ShowAndPaint(m_hParent);
    const int nTop = fixture::TopRow(list.m_hWnd);
    const int nInView = fixture::RowsPerPage(list.m_hWnd);
    // Shows that the list really scrolled: a list still at row 0 would not tell rows in view from
    // the first rows.
    ASSERT_GT(nTop, 400);
    ASSERT_GT(nInView, 0);
    ASSERT_FALSE(source.Hints().empty());
    for (const auto& [nFirst, nLast] : source.Hints()) {
        EXPECT_LE(0, nFirst);
        EXPECT_LE(nFirst, nLast);
        EXPECT_LT(nLast, source.RowCount());
    }
    std::set<int> asked;
    for (const RecordingSource::Cell& cell : source.Cells()) {
        ASSERT_GT(cell.nHintsBefore, 0u) << "row " << cell.nRow << " asked before any hint";
        // The latest hint before the cell must cover it; an earlier or later hint that happens to
        // fit does not count.
        const auto [nFirst, nLast] = source.Hints()[cell.nHintsBefore - 1];
        EXPECT_GE(cell.nRow, nFirst);
        EXPECT_LE(cell.nRow, nLast);
        EXPECT_GE(cell.nRow, nTop);
        EXPECT_LE(cell.nRow, nTop + nInView);  // the row cut off at the foot too
        asked.insert(cell.nRow);
    }
    // The loop above allows only rows in view; this one makes sure that no wholly visible row was
    // passed over.
    for (int nRow = nTop; nRow < nTop + nInView; ++nRow) {
        EXPECT_EQ(asked.count(nRow), 1u) << "row " << nRow << " in view was not asked for";
    }
    // A row far outside the last hint still has to be answered when it is asked for by itself.
    EXPECT_EQ(windriver::CellText(list.m_hWnd, 999, 0), "第999列");
}

TEST_F(ListWindowsTest, KeptRowsGoneWithTheirObjectAreAskedNoMore) {
    auto pList = std::make_unique<CListCtrl>();
    ASSERT_TRUE(pList->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 280, 180}, &m_parent,
                              kListId + 1));
    pList->InsertColumn(0, "時間");
    pList->InsertItem(0, "10:00");
    // Kept apart because the window outlives the object, and the handle is needed once pList is
    // empty.
    const HWND hList = pList->m_hWnd;
    // Makes sure that there was a source to begin with, or the nullptr expected after the reset
    // would prove nothing.
    ASSERT_NE(native::ListSource(hList), nullptr);
    pList.reset();
    ASSERT_TRUE(fixture::NativeExists(hList));
    // Else the system's next request would read rows that went with the object.
    ASSERT_EQ(native::ListSource(hList), nullptr);
    EXPECT_EQ(windriver::RowCount(hList), 0);
    // Gives the system a row again without the class library knowing, so that its next question
    // has a row to be about.
    fixture::SetSystemRowCount(hList, 1);
    EXPECT_EQ(windriver::CellText(hList, 0, 0), "");
}

TEST_F(ListWindowsTest, OwnersRowsAreAskedNoMoreOnceTheListObjectIsGone) {
    RecordingSource source(3);
    auto pList = std::make_unique<CListCtrl>();
    ASSERT_TRUE(pList->Create(kOwnerDataStyle, RECT{0, 0, 280, 180}, &m_parent, kListId + 1));
    pList->InsertColumn(0, "列");
    pList->SetRowSource(&source);
    pList->SetItemCountEx(source.RowCount());
    const HWND hList = pList->m_hWnd;
    // A cell is answered first, which shows that the source was connected before the list's object
    // goes.
    ASSERT_EQ(windriver::CellText(hList, 1, 0), "第1列");
    pList.reset();
    // Called after the reset, so a request made while the object is being destroyed is not held
    // against it.
    source.Go();
    EXPECT_EQ(windriver::RowCount(hList), 0);
    // Even a count the system is told behind the list's back finds no source.
    fixture::SetSystemRowCount(hList, source.RowCount());
    m_list.ShowWindow(FALSE);  // out of the way of the list under test
    fixture::ShowAndPaint(m_hParent);
    EXPECT_EQ(windriver::CellText(hList, 1, 0), "");
    EXPECT_FALSE(source.AskedWhenGone());
}

// A dialog's lists from its template: the system's are all owner-data, the program's only
// where the template says so; a list that keeps its rows takes them, the other does not.
TEST(TemplateListTest, StyleIsWhatTheTemplateAskedFor) {
    constexpr int kKeptId = 10;
    constexpr int kGivenId = 11;
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | LVS_REPORT;
    native::DialogLayout layout{};
    layout.style = WS_POPUP | WS_CAPTION;
    layout.cx = 200;
    layout.cy = 120;
    layout.caption = "清單";
    // The two controls differ only in id, place and LVS_OWNERDATA, so any difference below comes
    // from that style.
    layout.controls.push_back({kKeptId, "SysListView32", "", 0, 0, 0, 90, 100, kList, 0, 0});
    layout.controls.push_back(
        {kGivenId, "SysListView32", "", 0, 100, 0, 90, 100, kList | LVS_OWNERDATA, 0, 0});
    CWnd dialog;
    ASSERT_TRUE(dialog.Attach(static_cast<HWND>(native::CreateDialogWindow(layout, nullptr))));
    CListCtrl kept;
    CListCtrl given;
    // The windows already exist, made from the layout, so the objects are bound to them instead of
    // creating their own.
    ASSERT_TRUE(kept.SubclassWindow(::GetDlgItem(dialog.m_hWnd, kKeptId)));
    ASSERT_TRUE(given.SubclassWindow(::GetDlgItem(dialog.m_hWnd, kGivenId)));

    EXPECT_EQ(kept.GetStyle() & LVS_OWNERDATA, 0u);
    EXPECT_NE(given.GetStyle() & LVS_OWNERDATA, 0u);
    kept.InsertColumn(0, "值");
    given.InsertColumn(0, "值");
    EXPECT_EQ(kept.InsertItem(0, "一"), 0);
    EXPECT_EQ(windriver::CellText(kept.m_hWnd, 0, 0), "一");
    // A list with LVS_OWNERDATA gets its rows from an owner, so it refuses one given directly and
    // its count stays 0.
    EXPECT_EQ(given.InsertItem(0, "一"), -1);
    EXPECT_EQ(windriver::RowCount(given.m_hWnd), 0);
    dialog.DestroyWindow();
}

// A device context of the system as CDC draws on it.
class GdiTest : public testing::Test {
protected:
    // Built in layers: the bitmap's context, the surface over it, and the CDC on the surface's
    // handle. TearDown undoes them in reverse, so that no layer outlives the one it draws on.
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
    // Reads from the bitmap's own context, past CDC and the surface, so the tests see what was
    // really drawn.
    COLORREF Pixel(int x, int y) { return fixture::PixelAt(m_hNativeDc, x, y); }

    void* m_hNativeDc = nullptr;
    std::unique_ptr<uiwin::GdiSurface> m_surface;
    CDC m_dc;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// From x 2 to x 10 the pixels 2 to 9 are drawn, so lines joined end to start do not paint their
// shared point twice.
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
    // Saved before the region is selected, so the restore goes back to a context without that
    // clip.
    const int nSaved = m_dc.SaveDC();
    CRgn region;
    const RECT clip{0, 0, 8, 8};
    region.CreateRectRgnIndirect(&clip);
    m_dc.SelectObject(&region);
    CBrush brush(kBlue);
    const RECT all{0, 0, 32, 32};
    m_dc.FillRect(&all, &brush);
    // The clip's right and bottom are exclusive: 7 is the last pixel inside and 8 the first
    // outside, though the fill covers all 32.
    EXPECT_EQ(Pixel(7, 7), kBlue);
    EXPECT_EQ(Pixel(8, 8), kWhite);
    m_dc.RestoreDC(nSaved);
    m_dc.FillRect(&all, &brush);
    EXPECT_EQ(Pixel(20, 20), kBlue);
}

TEST_F(GdiTest, TextMeasuresWiderForMoreOfIt) {
    // A length of -1 has the text measured up to its closing zero.
    const SIZE one = m_dc.GetTextExtent("值", -1);
    const SIZE three = m_dc.GetTextExtent("平均值", -1);
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 0);
    // More than twice one character's width is asked, not exactly three times, so the check does
    // not depend on the font's exact spacing.
    EXPECT_GT(three.cx, 2 * one.cx);
}

}  // namespace
