// How the report list looks beyond its texts: rows that stand out in their shade's colours,
// selected or not, their tooltips, the line under the rows whole at any width and never over
// the last row, its legend in the rows' colours, and the empty list's hint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QToolTip>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ListWindow.h"
#include "platform/ui/RowShades.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/WindowAdditions.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

constexpr int kColumns = 3;
constexpr int kColumnWidth = 100;

// Rows "row:column", some of them shaded and with a tip; remembers what it was asked, in order.
class ShadedRows final : public RowSource {
public:
    int m_nRows = 0;
    std::map<int, RowShade> m_shades;
    std::map<int, std::string> m_tips;
    std::vector<std::string> m_asked;  // "prepare a-b" and "shade r"

    int RowCount() const override { return m_nRows; }
    void PrepareRows(int nFirst, int nLast) override {
        m_asked.push_back("prepare " + std::to_string(nFirst) + "-" + std::to_string(nLast));
    }
    std::string_view CellText(int nRow, int nColumn) override {
        m_text = std::to_string(nRow) + ":" + std::to_string(nColumn);
        return m_text;
    }
    RowShade ShadeOf(int nRow) override {
        m_asked.push_back("shade " + std::to_string(nRow));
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

QColor Color(uint32_t crColor) {
    return QColor(static_cast<int>(crColor & 0xFF), static_cast<int>((crColor >> 8) & 0xFF),
                  static_cast<int>((crColor >> 16) & 0xFF));
}

class ListLookTest : public testing::Test {
protected:
    void SetUp() override {
        m_window.resize(420, 300);
        m_pView = new uiqt::ListView(&m_window);
        m_pView->setGeometry(0, 0, 400, 280);
        for (int i = 0; i < kColumns; ++i) {
            m_pView->Model()->InsertColumn(i, "Column " + std::to_string(i), 0);
            m_pView->Header()->resizeSection(i, kColumnWidth);
        }
        m_pView->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        ASSERT_TRUE(m_list.Attach(uiqt::ToHwnd(m_pView)));
        m_window.show();
        QApplication::processEvents();
    }
    void TearDown() override {
        listwindow::SetSource(uiqt::ToHwnd(m_pView), nullptr);
        m_list.Detach();
        delete m_pView;
    }

    void ShowRows(int nRows) {
        m_rows.m_nRows = nRows;
        listwindow::SetSource(uiqt::ToHwnd(m_pView), &m_rows);
        QApplication::processEvents();
    }
    QRect Rect(int nRow) const { return m_pView->visualRect(m_pView->model()->index(nRow, 0)); }
    // Where in a row no text reaches: the right of its first cell.
    QPoint Blank(int nRow) const { return QPoint(kColumnWidth - 20, Rect(nRow).center().y()); }
    QImage Rows() const { return m_pView->viewport()->grab().toImage(); }
    QLabel* Footer() const { return m_pView->findChild<QLabel*>(); }
    void Click(int nRow) {
        const QPoint at = Rect(nRow).center() + QPoint(kColumnWidth, 0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, m_pView->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(m_pView->viewport(), &event);
        }
    }
    // How many pixels of the region differ from the list's base colour.
    static int Ink(const QImage& image, const QRect& region, const QColor& base) {
        int nInk = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                nInk += image.pixelColor(x, y) != base;
            }
        }
        return nInk;
    }

    QWidget m_window;
    CWnd m_list;
    uiqt::ListView* m_pView = nullptr;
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

class ShadePaintTest : public ListLookTest, public testing::WithParamInterface<ShadeCase> {};

// A shaded row is tinted and banded at its left edge; selected, it shows the selection's
// colour with the band still there. The rows around it stay plain.
TEST_P(ShadePaintTest, ARowPaintsItsShade) {
    const ShadeCase& c = GetParam();
    m_rows.m_shades[2] = c.shade;
    ShowRows(10);
    if (c.bSelected) {
        Click(2);
    }
    const QImage image = Rows();
    const QColor base = m_pView->palette().color(QPalette::Base);
    const QColor cell = image.pixelColor(Blank(2));
    const QColor edge = image.pixelColor(1, Rect(2).center().y());
    if (c.bSelected) {
        const QPalette& palette = m_pView->palette();
        EXPECT_TRUE(cell == palette.color(QPalette::Active, QPalette::Highlight) ||
                    cell == palette.color(QPalette::Inactive, QPalette::Highlight))
            << cell.name().toStdString();
    } else if (c.shade == RowShade::None) {
        EXPECT_EQ(cell, base);
    } else {
        EXPECT_EQ(cell, Color(ShadeBackground(c.shade)));
    }
    if (c.shade != RowShade::None) {
        EXPECT_EQ(edge, Color(ShadeEdge(c.shade)));
        EXPECT_EQ(image.pixelColor(kShadeEdgeWidth, Rect(2).center().y()), cell);
    }
    EXPECT_EQ(image.pixelColor(Blank(1)), base);
    EXPECT_EQ(image.pixelColor(Blank(3)), base);
    EXPECT_EQ(image.pixelColor(1, Rect(3).center().y()), base);
    // Past the last column, the list's own background.
    EXPECT_EQ(image.pixelColor(kColumns * kColumnWidth + 5, Rect(2).center().y()), base);
}

INSTANTIATE_TEST_SUITE_P(Shades, ShadePaintTest,
                         testing::Values(ShadeCase{"plain", RowShade::None, false},
                                         ShadeCase{"problem", RowShade::Problem, false},
                                         ShadeCase{"flagged", RowShade::Flagged, false},
                                         ShadeCase{"selectedProblem", RowShade::Problem, true},
                                         ShadeCase{"selectedFlagged", RowShade::Flagged, true}),
                         [](const testing::TestParamInfo<ShadeCase>& info) {
                             return std::string(info.param.name);
                         });

// Black on the tint, whatever the palette's text colour: a dark palette's light text would
// vanish on it.
TEST_F(ListLookTest, AShadedRowsTextIsDarkInADarkPalette) {
    QPalette dark = m_pView->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    m_pView->setPalette(dark);
    m_rows.m_shades[1] = RowShade::Problem;
    ShowRows(5);
    const QImage image = Rows();
    const QRect text = Rect(1).adjusted(kShadeEdgeWidth + 1, 0, -20, 0);
    int nDark = 0;
    int nLight = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const int nGray = qGray(image.pixel(x, y));
            nDark += nGray < 100;
            nLight += image.pixelColor(x, y) == QColor(240, 240, 240);
        }
    }
    EXPECT_GT(nDark, 5);
    EXPECT_EQ(nLight, 0);
}

// Shades are asked for the rows in view only, each after their texts were prepared: a
// source of millions of rows is asked for a page of them.
TEST_F(ListLookTest, ShadesAreAskedForTheRowsInViewAfterTheirPreparation) {
    ShowRows(5'000'000);
    m_pView->verticalScrollBar()->setValue(1'000'000);
    m_rows.m_asked.clear();
    m_pView->viewport()->repaint();
    ASSERT_FALSE(m_rows.m_asked.empty());
    const std::string& first = m_rows.m_asked.front();
    ASSERT_EQ(first.rfind("prepare ", 0), 0u) << first;
    const int nFrom = std::stoi(first.substr(8));
    const int nTo = std::stoi(first.substr(first.find('-') + 1));
    EXPECT_EQ(nFrom, 1'000'000);
    int nShades = 0;
    for (const std::string& asked : m_rows.m_asked) {
        if (asked.rfind("shade ", 0) == 0) {
            const int nRow = std::stoi(asked.substr(6));
            EXPECT_GE(nRow, nFrom);
            EXPECT_LE(nRow, nTo);
            ++nShades;
        }
    }
    EXPECT_EQ(nShades, nTo - nFrom + 1);
}

// Hovering a row with a tip shows it; a row without one, or the blank past the columns,
// shows none.
TEST_F(ListLookTest, ARowsTipReachesTheTooltip) {
    m_rows.m_shades[1] = RowShade::Problem;
    m_rows.m_tips[1] = "時間不在整分：差 30 秒";
    ShowRows(10);
    auto hover = [&](QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, m_pView->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_pView->viewport(), &event);
        QApplication::processEvents();
    };
    // A tip that goes fades out a moment later.
    auto gone = [] {
        QElapsedTimer timer;
        timer.start();
        while (QToolTip::isVisible() && timer.elapsed() < 3000) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return !QToolTip::isVisible();
    };
    hover(Blank(1));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "時間不在整分：差 30 秒");
    hover(Blank(2));
    EXPECT_TRUE(gone());
    hover(Blank(1));
    ASSERT_EQ(QToolTip::text().toStdString(), "時間不在整分：差 30 秒");
    hover(QPoint(kColumns * kColumnWidth + 5, Rect(1).center().y()));
    EXPECT_TRUE(gone());
}

// A line longer than the list is cut at its end, and its whole text is its tooltip; a line
// that fits has none.
TEST_F(ListLookTest, TheFootersWholeTextIsReadableAtANarrowWidth) {
    const std::string line = "已找過列表的一端，從另一端接著找：第 12 列「03 1 1 X」，共 6 筆記錄";
    ASSERT_TRUE(SetListFooter(m_list, CString(line.c_str())));
    QApplication::processEvents();
    QLabel* pFooter = Footer();
    ASSERT_NE(pFooter, nullptr);
    EXPECT_EQ(pFooter->text().toStdString(), line);
    m_pView->resize(180, m_pView->height());
    QApplication::processEvents();
    EXPECT_LT(pFooter->width(), pFooter->fontMetrics().horizontalAdvance(pFooter->text()));
    EXPECT_EQ(pFooter->toolTip().toStdString(), line);
    // What is drawn ends in the ellipsis: the line's right end is not bare.
    const QImage cut = pFooter->grab().toImage();
    const QColor face = cut.pixelColor(cut.width() - 1, 0);
    EXPECT_GT(Ink(cut, QRect(cut.width() - 30, 0, 25, cut.height()), face), 0);

    m_pView->resize(1400, m_pView->height());
    QApplication::processEvents();
    EXPECT_TRUE(pFooter->toolTip().isEmpty());

    ASSERT_TRUE(SetListFooter(m_list, CString("")));
    EXPECT_EQ(Footer(), nullptr);
}

// The legend's swatches at the line's right end, in the rows' colours, beside the text; the
// legend alone keeps the line, and with neither the line goes.
TEST_F(ListLookTest, TheLegendShowsTheShadesColours) {
    ASSERT_TRUE(SetListFooter(m_list, CString("共 6 筆記錄")));
    ASSERT_TRUE(SetListFooterLegend(
        m_list, {{RowShade::Problem, CString("要修復")}, {RowShade::Flagged, CString("有旗標")}}));
    QApplication::processEvents();
    QLabel* pFooter = Footer();
    ASSERT_NE(pFooter, nullptr);
    const QImage image = pFooter->grab().toImage();
    auto count = [&](const QColor& color, int nFromX) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = nFromX; x < image.width(); ++x) {
                n += image.pixelColor(x, y) == color;
            }
        }
        return n;
    };
    const int nHalf = image.width() / 2;
    EXPECT_GT(count(Color(ShadeBackground(RowShade::Problem)), nHalf), 4);
    EXPECT_GT(count(Color(ShadeBackground(RowShade::Flagged)), nHalf), 4);
    EXPECT_GT(count(Color(ShadeEdge(RowShade::Problem)), nHalf), 4);
    EXPECT_EQ(count(Color(ShadeBackground(RowShade::Problem)), 0) -
                  count(Color(ShadeBackground(RowShade::Problem)), nHalf),
              0);  // not at the left, where the text is

    ASSERT_TRUE(SetListFooter(m_list, CString("")));
    ASSERT_NE(Footer(), nullptr);
    EXPECT_TRUE(Footer()->text().isEmpty());
    ASSERT_TRUE(SetListFooterLegend(m_list, {}));
    EXPECT_EQ(Footer(), nullptr);
}

// After End the last row ends above the line under the rows, wholly in view; the rows'
// room gives the line its height and gets it back when the line goes.
TEST_F(ListLookTest, TheFooterNeverCoversTheLastRow) {
    ShowRows(100);
    const int nFullHeight = m_pView->viewport()->height();
    ASSERT_TRUE(SetListFooter(m_list, CString("第 100 列，共 100 筆記錄")));
    QApplication::processEvents();
    QLabel* pFooter = Footer();
    ASSERT_NE(pFooter, nullptr);
    EXPECT_EQ(m_pView->viewport()->height(), nFullHeight - pFooter->height());
    m_pView->setFocus();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(m_pView, &end);
    QApplication::processEvents();
    ASSERT_EQ(m_pView->currentIndex().row(), 99);
    const QRect last = Rect(99);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), m_pView->viewport()->height() - 1);
    const QRect onList(m_pView->viewport()->mapTo(m_pView, last.topLeft()), last.size());
    EXPECT_LT(onList.bottom(), pFooter->geometry().top());
    // And with the line's room given back, the last row stands at the new foot.
    ASSERT_TRUE(SetListFooter(m_list, CString("")));
    QApplication::processEvents();
    EXPECT_EQ(m_pView->viewport()->height(), nFullHeight);
    EXPECT_LE(Rect(99).bottom(), nFullHeight - 1);
}

// The hint stands in the middle of an empty list, grey, and goes with the first row; it comes
// back when the rows go.
TEST_F(ListLookTest, TheEmptyListsHintShowsUntilTheFirstRow) {
    const QColor base = m_pView->palette().color(QPalette::Base);
    ShowRows(0);
    const QRect middle = m_pView->viewport()->rect().adjusted(20, 60, -20, -60);
    EXPECT_EQ(Ink(Rows(), middle, base), 0);
    ASSERT_TRUE(SetListEmptyHint(
        m_list,
        CString("按「瀏覽」選擇記錄檔，或把記錄檔拖放到這裡（也可以用 quarnel 檔案 開啟）。")));
    EXPECT_EQ(m_pView->EmptyHint().toStdString(),
              "按「瀏覽」選擇記錄檔，或把記錄檔拖放到這裡（也可以用 quarnel 檔案 開啟）。");
    QImage image = Rows();
    EXPECT_GT(Ink(image, middle, base), 50);
    // Grey: nothing as dark as the text of the rows.
    const QColor hint = m_pView->palette().color(QPalette::PlaceholderText);
    EXPECT_NE(hint, m_pView->palette().color(QPalette::Text));
    int nTextDark = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            nTextDark += image.pixelColor(x, y) == m_pView->palette().color(QPalette::Text);
        }
    }
    EXPECT_EQ(nTextDark, 0);

    // The first row arrives as rows appended to the source do.
    m_rows.m_nRows = 1;
    m_pView->Model()->ShowAppendedRows();
    QApplication::processEvents();
    ASSERT_EQ(m_pView->model()->rowCount(), 1);
    image = Rows();
    const QRect below(0, Rect(0).bottom() + 1, image.width(),
                      image.height() - Rect(0).bottom() - 1);
    EXPECT_EQ(Ink(image, below, base), 0);

    ShowRows(0);
    EXPECT_GT(Ink(Rows(), middle, base), 50);
    ASSERT_TRUE(SetListEmptyHint(m_list, CString("")));
    EXPECT_EQ(Ink(Rows(), middle, base), 0);
}

}  // namespace
