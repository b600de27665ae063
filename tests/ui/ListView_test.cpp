// The report list's view over a row source: rows placed and hit by arithmetic at any count,
// keys and the mouse selecting as in a report list, one selection range however many rows it
// spans, headings, grid and selection as painted, and nothing kept per row.
#include "platform/ui/qt/ListView.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListWindow.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// The view gets this id in SetUp and the parent's message map filters on it; if the two differed,
// no notification would be recorded.
constexpr int kListId = 1001;
constexpr int kColumns = 3;
// Three columns of 100 cover 300 of the view's 400 pixels, which leaves an empty strip on the
// right for the tests that click or look past the last column.
constexpr int kColumnWidth = 100;

// Rows that are only numbers: "row:column". Counts the preparations asked for.
class NumberedRows final : public RowSource {
public:
    int m_nRows = 0;
    // Both ends of a range are inclusive, and the latest request is at the back.
    std::vector<std::pair<int, int>> m_prepared;
    long long m_nTextsAsked = 0;

    int RowCount() const override { return m_nRows; }
    void PrepareRows(int nFirst, int nLast) override { m_prepared.emplace_back(nFirst, nLast); }
    // The returned view points into m_text, so it holds only until the next call, which overwrites
    // the text.
    std::string_view CellText(int nRow, int nColumn) override {
        ++m_nTextsAsked;
        m_text = std::to_string(nRow) + ":" + std::to_string(nColumn);
        return m_text;
    }

private:
    std::string m_text;
};

// The list's parent records the notifications that reach it.
class CListParent : public CWnd {
public:
    std::vector<int> m_columnClicks;
    std::vector<int> m_currentRows;
    // NMLISTVIEW begins with its NMHDR, so the header pointer can be cast back to the whole record
    // the list sent.
    void OnColumnClick(NMHDR* pNotify, LRESULT*) {
        m_columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(pNotify)->iSubItem);
    }
    void OnItemChanged(NMHDR* pNotify, LRESULT*) {
        m_currentRows.push_back(reinterpret_cast<NMLISTVIEW*>(pNotify)->iItem);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_NOTIFY(LVN_COLUMNCLICK, kListId, OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnItemChanged)
END_MESSAGE_MAP()

using Runs = std::vector<std::pair<int, int>>;

class ListViewTest : public testing::Test {
protected:
    // The parent is attached before the view exists and the id is set before any input, so the
    // first notification already has somewhere to go. Events run last, because rectangles and the
    // viewport's size are settled only once the window is shown and laid out.
    void SetUp() override {
        m_window.resize(420, 300);
        ASSERT_TRUE(m_parent.Attach(uiqt::ToHwnd(&m_window)));
        m_pView = new uiqt::ListView(&m_window);
        uiqt::SetCtrlId(m_pView, kListId);
        m_pView->setGeometry(0, 0, 400, 280);
        for (int i = 0; i < kColumns; ++i) {
            m_pView->Model()->InsertColumn(i, "Column " + std::to_string(i), HDF_STRING);
            m_pView->Header()->resizeSection(i, kColumnWidth);
        }
        m_pView->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        m_window.show();
        QApplication::processEvents();
    }
    // The source is taken away while both the view and m_rows are alive. Deleting the view here
    // also removes it from its parent widget's children, so m_window does not delete it a second
    // time.
    void TearDown() override {
        listwindow::SetSource(uiqt::ToHwnd(m_pView), nullptr);
        delete m_pView;
        m_parent.Detach();
    }

    // The count changes before the source is set, so a view that asks for it at once gets the new
    // one. Calling this again with the same source object is how a test changes the number of
    // rows.
    void ShowRows(int nRows) {
        m_rows.m_nRows = nRows;
        listwindow::SetSource(uiqt::ToHwnd(m_pView), &m_rows);
        QApplication::processEvents();
    }
    // The events go straight to the view, so the result does not depend on which widget has the
    // focus. They carry no text, only the key and its modifiers.
    void Press(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        QApplication::sendEvent(m_pView, &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
        QApplication::sendEvent(m_pView, &release);
    }
    // Follows Qt's convention for the two button arguments: a move has no button of its own but
    // reports the left one as held, which makes it a drag, and a release names the left button
    // while none is held any more.
    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_pView->viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(m_pView->viewport(), &event);
    }
    // A point in the second column of a row in view.
    QPoint InRow(int nRow) const { return Rect(nRow, 1).center(); }
    // In viewport coordinates, so a row above the view has a negative top and one below it lies
    // past the viewport's height. Points taken from it can be clicked only while the row is in
    // view.
    QRect Rect(int nRow, int nColumn) const {
        return m_pView->visualRect(m_pView->model()->index(nRow, nColumn));
    }
    int Current() const { return m_pView->currentIndex().row(); }
    int RowAt(QPoint at) const {
        const QModelIndex index = m_pView->indexAt(at);
        return index.isValid() ? index.row() : -1;
    }
    // Whole rows only: a row cut at the foot is not counted, as the division rounds down.
    int PageRows() const { return m_pView->viewport()->height() / m_pView->RowHeight(); }
    // The selection as runs of whole rows; a range that is not whole rows shows as (-1, -1).
    Runs Selected() const {
        Runs runs;
        for (const QItemSelectionRange& range : m_pView->selectionModel()->selection()) {
            const bool bWhole = range.left() == 0 && range.right() == kColumns - 1;
            runs.emplace_back(bWhole ? range.top() : -1, bWhole ? range.bottom() : -1);
        }
        // A selection keeps its ranges in no promised order; sorting lets the tests compare
        // against a fixed list.
        std::sort(runs.begin(), runs.end());
        return runs;
    }

    QWidget m_window;
    CListParent m_parent;
    // A child of m_window, but deleted by TearDown rather than left to the window.
    uiqt::ListView* m_pView = nullptr;
    NumberedRows m_rows;
};

// Row counts where the pixels above the last row fit an int, and where they do not.
class FarRowsTest : public ListViewTest, public testing::WithParamInterface<int> {};

// With 40,000,000 rows the pixel position of the last row fits an int for row heights up to 53;
// with INT_MAX rows it fits for none above one pixel. The same checks must hold for both, so
// positions have to be worked out relative to the scrolled row or in a wider type.
TEST_P(FarRowsTest, EndShowsTheLastRowWhereItIsHit) {
    const int nRows = GetParam();
    ShowRows(nRows);
    const int nHeight = m_pView->RowHeight();
    EXPECT_EQ(nHeight, m_pView->fontMetrics().height() + 4);
    // Room for ten rows and a half, so that the last page's rows stand lower than the first's.
    m_pView->resize(m_pView->width(),
                    m_pView->height() - m_pView->viewport()->height() + 10 * nHeight + nHeight / 2);
    // The resize keeps what the view needs around its viewport (its height less the viewport's)
    // and adds ten and a half rows, of which the division leaves 10.
    ASSERT_EQ(PageRows(), 10);
    EXPECT_EQ(Rect(1, 0).top(), nHeight);
    // The bar counts rows, not pixels. For INT_MAX rows its maximum is 2147483637, which still
    // fits, where a count of pixels would not.
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), nRows - PageRows());
    EXPECT_EQ(m_pView->verticalScrollBar()->pageStep(), PageRows());

    Press(Qt::Key_End);
    ASSERT_EQ(Current(), nRows - 1);
    const QRect last = Rect(nRows - 1, 0);
    // As a table ends: the last row at the foot, the row above the page cut at the top.
    const int nShift = nHeight / 2;
    EXPECT_EQ(last.bottom(), m_pView->viewport()->height() - 1);
    EXPECT_EQ(RowAt(last.center()), nRows - 1);
    EXPECT_EQ(RowAt(QPoint(last.center().x(), last.bottom() + 1)), -1);
    // With rows of 20 pixels the viewport is 210 high and the last ten rows take 200 of it,
    // starting at y = 10. So y = 0 falls in the lower half of the row before them, nRows - 11.
    EXPECT_EQ(RowAt(QPoint(5, 0)), nRows - PageRows() - 1);
    EXPECT_EQ(Rect(nRows - PageRows(), 0).top(), nShift);
    EXPECT_EQ(m_parent.m_currentRows.back(), nRows - 1);
    EXPECT_LT(Rect(0, 0).bottom(), 0);  // far above, not wrapped round into view

    const int nMiddle = nRows / 2;
    m_pView->scrollTo(m_pView->model()->index(nMiddle, 0), QAbstractItemView::PositionAtCenter);
    // Vertical scrolling goes by whole rows, so the middle can be met only to within one row's
    // height.
    EXPECT_NEAR(Rect(nMiddle, 0).center().y(), m_pView->viewport()->height() / 2, nHeight);
    EXPECT_EQ(RowAt(Rect(nMiddle, 0).center()), nMiddle);
    // A row far below must be placed below the viewport; a product wrapped in an int could land it
    // above or inside.
    EXPECT_GT(Rect(nRows - 1, 0).top(), m_pView->viewport()->height());

    Press(Qt::Key_Home);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Rect(0, 0).top(), 0);
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 0);
}

// Each expected selection is a single run, even over two thousand million rows, so a selection
// kept row by row or split in pieces fails here.
TEST_P(FarRowsTest, ShiftAndCtrlSelectEveryRowAsOneRange) {
    const int nRows = GetParam();
    ShowRows(nRows);
    Mouse(QEvent::MouseButtonPress, InRow(2), Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, InRow(2), Qt::NoModifier);
    EXPECT_EQ(Selected(), (Runs{{2, 2}}));

    // Shift moves only the free end. The anchor stays at row 2 from the click, so End gives 2 to
    // the last row, and Home then gives 0 to 2 rather than the whole list.
    Press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Runs{{2, nRows - 1}}));
    Press(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Runs{{0, 2}}));
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (Runs{{0, nRows - 1}}));

    // Shift+click from a row a whole list away: the anchor is the last row, out of view.
    Press(Qt::Key_End);
    EXPECT_EQ(Selected(), (Runs{{nRows - 1, nRows - 1}}));
    // Moving the bar changes neither the current row nor the anchor; it only brings row 1 into
    // view, so that InRow(1) is a point that can be clicked.
    m_pView->verticalScrollBar()->setValue(0);
    Mouse(QEvent::MouseButtonPress, InRow(1), Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, InRow(1), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Runs{{1, nRows - 1}}));
    EXPECT_EQ(Current(), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, FarRowsTest, testing::Values(40'000'000, INT_MAX));

TEST_F(ListViewTest, PageKeysMoveByTheRowsInView) {
    ShowRows(1000);
    const int nPage = PageRows();
    // The steps below need a page clearly longer than a single row, or a page key could not be
    // told from an arrow key.
    ASSERT_GT(nPage, 3);
    Mouse(QEvent::MouseButtonPress, InRow(0), Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, InRow(0), Qt::NoModifier);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Current(), nPage);
    // The bottom of a rectangle is its last pixel, so a row wholly in view has it strictly below
    // the viewport's height.
    EXPECT_LT(Rect(nPage, 0).bottom(), m_pView->viewport()->height());
    EXPECT_GE(Rect(nPage, 0).top(), 0);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Current(), 2 * nPage);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(Current(), nPage);
    Press(Qt::Key_Up);
    EXPECT_EQ(Current(), nPage - 1);
    EXPECT_EQ(Selected(), (Runs{{nPage - 1, nPage - 1}}));
    // With a page of 10 the current row is 9: Shift+PageDown keeps 9 as the anchor and selects 9
    // to 19. Down then starts from the moving end, not the anchor, and leaves row 20 alone
    // selected.
    Press(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Runs{{nPage - 1, 2 * nPage - 1}}));
    Press(Qt::Key_Down);
    EXPECT_EQ(Selected(), (Runs{{2 * nPage, 2 * nPage}}));

    // Near the ends a page stops at the first and the last row.
    Press(Qt::Key_End);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Current(), 999);
    Press(Qt::Key_Home);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(Current(), 0);
}

TEST_F(ListViewTest, AClicksLateScrollGivesWayToTheUsers) {
    ShowRows(1000);
    const int nHeight = m_pView->RowHeight();
    m_pView->resize(m_pView->width(),
                    m_pView->height() - m_pView->viewport()->height() + 10 * nHeight + nHeight / 2);
    // Runs the event loop until 300 ms past the double-click interval, so a scroll the click has
    // put off has had its turn. Merely sleeping would not do, as timers fire only while events are
    // processed.
    const auto settle = [] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < QApplication::doubleClickInterval() + 300) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };
    // Row 10 shows cut at the foot; a moment after the click it is scrolled into view.
    const QPoint cut(InRow(0).x(), 10 * nHeight + 2);
    Mouse(QEvent::MouseButtonPress, cut, Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, cut, Qt::NoModifier);
    // Nothing has moved yet, so a second click at the same point would still hit row 10.
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 0);
    settle();
    // One row is enough: with rows of 20 pixels, row 10 moves from 200 to 180 and ends at 199,
    // inside a viewport 210 high.
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 1);
    EXPECT_LT(Rect(10, 0).bottom(), m_pView->viewport()->height());

    // Scrolled away meanwhile, the list stays where the user took it.
    m_pView->verticalScrollBar()->setValue(0);
    Mouse(QEvent::MouseButtonPress, cut, Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, cut, Qt::NoModifier);
    // This comes after the click but before the events run, so the put-off scroll is still pending
    // when the bar moves. Row 10 stays current though it is out of view, and must not pull the
    // list back.
    m_pView->verticalScrollBar()->setValue(300);
    settle();
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 300);
    EXPECT_EQ(Current(), 10);
}

// One mouse action on the list and the selection it leaves.
struct MouseStep {
    const char* name;
    // A value of -1 aims right of the last column instead, at the height of row 3.
    int nRow;
    Qt::KeyboardModifiers modifiers;
    int nDragTo;  // -1: a click
    Runs selected;
};

TEST_F(ListViewTest, MouseSelectsAsAReportList) {
    ShowRows(100);
    // The steps run in order on one list and each starts from the selection and anchor the last
    // one left. Click 2 and Shift+click 5 give 2 to 5; Ctrl+click 3 cuts that into 2 and 4 to 5;
    // Ctrl+click 8 adds a third run; the plain click on 6 drops them all.
    const MouseStep steps[] = {
        {"click", 2, Qt::NoModifier, -1, {{2, 2}}},
        {"shift+click", 5, Qt::ShiftModifier, -1, {{2, 5}}},
        {"ctrl+click toggles off", 3, Qt::ControlModifier, -1, {{2, 2}, {4, 5}}},
        {"ctrl+click toggles on", 8, Qt::ControlModifier, -1, {{2, 2}, {4, 5}, {8, 8}}},
        {"click again", 6, Qt::NoModifier, -1, {{6, 6}}},
        {"drag down", 7, Qt::NoModifier, 9, {{7, 9}}},
        {"drag up", 4, Qt::NoModifier, 1, {{1, 4}}},
        {"click right of the last column", -1, Qt::NoModifier, -1, {}},
    };
    for (const MouseStep& step : steps) {
        const QPoint at =
            step.nRow >= 0 ? InRow(step.nRow) : QPoint(kColumns * kColumnWidth + 20, InRow(3).y());
        Mouse(QEvent::MouseButtonPress, at, step.modifiers);
        QPoint end = at;
        if (step.nDragTo >= 0) {
            end = InRow(step.nDragTo);
            // The pointer passes through the midpoint first, as in a real drag: from row 7 to 9
            // that is row 8, so the selection has to follow more than one move.
            Mouse(QEvent::MouseMove, (at + end) / 2, step.modifiers);
            Mouse(QEvent::MouseMove, end, step.modifiers);
        }
        Mouse(QEvent::MouseButtonRelease, end, step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << step.name;
    }
}

TEST_F(ListViewTest, HeadingClickReachesTheParentAndSelectsNothing) {
    ShowRows(10);
    QHeaderView* pHeader = m_pView->Header();
    // Ten pixels into the section keeps the click off its edge, where a header takes a press as
    // the start of a resize.
    const QPoint at(pHeader->sectionViewportPosition(2) + 10, pHeader->height() / 2);
    const auto click = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, pHeader->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(pHeader->viewport(), &event);
        }
    };
    click();
    EXPECT_EQ(m_parent.m_columnClicks, std::vector<int>{2});
    EXPECT_FALSE(pHeader->isSortIndicatorShown());
    EXPECT_TRUE(Selected().empty());

    m_pView->SetHeadingsClickable(false);
    click();
    // The list is not cleared between the clicks, so the single entry shows that the second one
    // added nothing.
    EXPECT_EQ(m_parent.m_columnClicks, std::vector<int>{2});
}

TEST_F(ListViewTest, HeadingsFollowTheRowsAcross) {
    for (int i = 0; i < kColumns; ++i) {
        m_pView->Header()->resizeSection(i, 300);
    }
    ShowRows(10);
    QScrollBar* pAcross = m_pView->horizontalScrollBar();
    // Across, the bar counts pixels, unlike the vertical one which counts rows: a viewport 398
    // wide would leave 502 to scroll of the 900.
    EXPECT_EQ(pAcross->maximum(), 3 * 300 - m_pView->viewport()->width());
    pAcross->setValue(150);
    EXPECT_EQ(m_pView->Header()->offset(), 150);
    EXPECT_EQ(Rect(0, 1).left(), 300 - 150);
    EXPECT_EQ(Rect(0, 1).left(), m_pView->Header()->sectionViewportPosition(1));
    EXPECT_EQ(m_pView->Header()->geometry().left(), m_pView->viewport()->geometry().left());
    EXPECT_EQ(m_pView->Header()->geometry().bottom() + 1, m_pView->viewport()->geometry().top());
    EXPECT_EQ(RowAt(QPoint(10, 1)), 0);
    // The offset is added before the column is looked up: x = 10 becomes 160, inside the first 300
    // pixels, and x = 160 becomes 310, in the second column.
    EXPECT_EQ(m_pView->indexAt(QPoint(10, 1)).column(), 0);
    EXPECT_EQ(m_pView->indexAt(QPoint(160, 1)).column(), 1);

    // Home and End keep the column; the view scrolls across only to show the current cell.
    m_pView->setCurrentIndex(m_pView->model()->index(0, 2));
    Press(Qt::Key_End);
    EXPECT_EQ(m_pView->currentIndex().column(), 2);
    // The last column ends where the content ends, so showing it in full takes the bar to its
    // maximum.
    EXPECT_EQ(pAcross->value(), pAcross->maximum());
}

struct PaintCase {
    const char* name;
    DWORD dwStyle;
    bool bGrid;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the bytes of the struct.
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

class PaintTest : public ListViewTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTest, GridLinesAndTheSelectedRowAreDrawn) {
    m_pView->SetExtendedStyle(GetParam().dwStyle);
    ShowRows(50);
    Mouse(QEvent::MouseButtonPress, InRow(1), Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, InRow(1), Qt::NoModifier);
    const QImage image = m_pView->viewport()->grab().toImage();
    const int nHeight = m_pView->RowHeight();
    QStyleOptionViewItem option;
    const QColor grid = QColor::fromRgba(static_cast<QRgb>(
        m_pView->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, m_pView)));
    const QColor base = m_pView->palette().color(QPalette::Base);
    // The same pixels are read for both styles, and without the grid they must show the plain
    // background.
    const QColor line = GetParam().bGrid ? grid : base;
    // Below row 3 and right of its first cell, where no text reaches.
    EXPECT_EQ(image.pixelColor(kColumnWidth - 20, 4 * nHeight - 1), line) << GetParam().name;
    // A cell's grid lines are its last pixels: row 3 ends at y = 4 * nHeight - 1, and the first
    // column ends at x = 99.
    EXPECT_EQ(image.pixelColor(kColumnWidth - 1, 3 * nHeight + nHeight / 2), line)
        << GetParam().name;
    EXPECT_EQ(image.pixelColor(kColumnWidth - 20, 3 * nHeight + nHeight / 2), base)
        << GetParam().name;
    // Past the last column and below the last row nothing is drawn.
    EXPECT_EQ(image.pixelColor(kColumns * kColumnWidth + 5, 3 * nHeight - 1), base)
        << GetParam().name;

    // Row 1 was clicked in its second column and is sampled in its first, so this also shows that
    // the whole row is highlighted.
    const QColor selected = image.pixelColor(kColumnWidth - 20, nHeight + nHeight / 2);
    const QPalette& palette = m_pView->palette();
    // Whether the window counts as active depends on the platform the test runs on, so either
    // shade of the highlight will do.
    EXPECT_TRUE(selected == palette.color(QPalette::Active, QPalette::Highlight) ||
                selected == palette.color(QPalette::Inactive, QPalette::Highlight))
        << GetParam().name << " " << selected.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PaintTest,
    testing::Values(PaintCase{"plain", LVS_EX_FULLROWSELECT, false},
                    PaintCase{"grid", LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, true}),
    [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, TheRowsInViewArePreparedBeforeTheyArePainted) {
    ShowRows(1000);
    // Rounds up, so a row cut at the foot counts too, unlike in PageRows. With rows of 20 pixels a
    // viewport of 240 gives 12 and one of 241 gives 13.
    const int nInView = (m_pView->viewport()->height() - 1) / m_pView->RowHeight() + 1;
    m_rows.m_prepared.clear();
    // repaint() paints before it returns, where update() would only queue it, so the request can
    // be read straight away.
    m_pView->viewport()->repaint();
    ASSERT_FALSE(m_rows.m_prepared.empty());
    EXPECT_EQ(m_rows.m_prepared.back(), std::make_pair(0, nInView - 1));

    m_pView->verticalScrollBar()->setValue(500);
    m_pView->viewport()->repaint();
    EXPECT_EQ(m_rows.m_prepared.back(), std::make_pair(500, 500 + nInView - 1));

    ShowRows(3);
    m_pView->viewport()->repaint();
    // Only three rows exist, so the range stops at row 2 instead of at the foot of the viewport,
    // and starts at 0 although the bar stood at 500 before.
    EXPECT_EQ(m_rows.m_prepared.back(), std::make_pair(0, 2));
}

// A typed letter looks for no row: Qt's type-ahead would read the rows one by one, all of a
// year of samples when none matches, with the window frozen meanwhile.
TEST_F(ListViewTest, ATypedLetterReadsNoRows) {
    ShowRows(5'000'000);
    Press(Qt::Key_Home);
    const int nCurrent = Current();
    // Painting asks for texts as well, so the count starts again only once Home has been dealt
    // with.
    m_rows.m_nTextsAsked = 0;
    // Row texts are made of digits and a colon, so "9" would find a match further down while "q"
    // and "x" would run through all the rows without one. Neither kind may read a text or move the
    // current row.
    for (const char* pszTyped : {"q", "9", "x"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(pszTyped));
        QApplication::sendEvent(m_pView, &press);
    }
    EXPECT_EQ(m_rows.m_nTextsAsked, 0);
    EXPECT_EQ(Current(), nCurrent);
}

TEST_F(ListViewTest, KeepsNothingPerRow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator does not report to mallinfo2";
#endif
    ShowRows(10);
    m_pView->viewport()->repaint();
    // Large blocks are mapped apart from the heap and counted in hblkhd, so uordblks alone would
    // miss a big array of rows. The baseline follows a first paint, which keeps what painting sets
    // up once out of the difference.
    const size_t nBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
    constexpr int kRows = 50'000'000;
    ShowRows(kRows);
    m_pView->viewport()->repaint();
    Press(Qt::Key_End);
    Press(Qt::Key_Home, Qt::ShiftModifier);
    m_pView->viewport()->repaint();
    EXPECT_EQ(Selected(), (Runs{{0, kRows - 1}}));
    Press(Qt::Key_A, Qt::ControlModifier);
    m_pView->viewport()->repaint();
    EXPECT_EQ(Selected(), (Runs{{0, kRows - 1}}));
    const size_t nAfter = mallinfo2().uordblks + mallinfo2().hblkhd;
    // A vertical header alone would take 400 MB; a few MB is noise.
    EXPECT_LT(nAfter - std::min(nAfter, nBefore), size_t{64} << 20);
}

}  // namespace
