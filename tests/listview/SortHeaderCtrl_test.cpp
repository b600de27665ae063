#include "listview/SortHeaderCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <optional>
#include <vector>

#include "ListFixture.h"
#include "listview/Contrast.h"
#include "platform/ui/Dc.h"
#include "platform/ui/qt/ListView.h"

namespace {

using Kind = RecordingSurface::Kind;

struct Line {
    POINT from;
    POINT to;
    bool bLight;
};

struct DrawCase {
    const char* name;
    int nSortColumn;  // the item drawn is column 1
    BOOL bAscending;
    UINT itemState;
    int nAlign;
    RECT rcItem;
    std::optional<RECT> textRect;
    UINT nTextFlags;
    std::vector<Line> lines;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

// The mark a unit (5) inside the item's right edge at 180.
const std::vector<Line> kAscending = {
    {{165, 5}, {170, 14}, true}, {{170, 14}, {158, 14}, true}, {{159, 14}, {165, 4}, false}};
const std::vector<Line> kDescending = {
    {{169, 5}, {164, 15}, true}, {{163, 15}, {159, 5}, false}, {{159, 5}, {169, 5}, false}};
constexpr RECT kItem{100, 0, 180, 20};
constexpr UINT kLeft = 0x8924;

class DrawItemTest : public ListTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawItemTest, DrawsFaceTextAndMark) {
    const DrawCase& c = GetParam();
    ASSERT_TRUE(m_list.SetColumns("A,80;B&C,80;D,80"));
    CSortHeaderCtrl& header = m_list.GetSortHeader();
    HDITEM item{};
    item.mask = HDI_FORMAT;
    item.fmt = c.nAlign;
    header.SetItem(1, &item);
    if (c.nSortColumn >= 0) {
        header.SetSortMark(c.nSortColumn, c.bAscending);
    }

    RecordingSurface surface;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.itemID = 1;
    dis.itemState = c.itemState;
    dis.hwndItem = header.m_hWnd;
    dis.hDC = surface.GetHdc();
    dis.rcItem = c.rcItem;
    header.DrawItem(&dis);

    const auto& calls = surface.m_calls;
    size_t i = 0;
    auto sameRect = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    ASSERT_GT(calls.size(), 2u);
    EXPECT_EQ(calls[i].kind, Kind::Clip);
    EXPECT_TRUE(sameRect(calls[i++].rect, c.rcItem));
    EXPECT_EQ(calls[i].kind, Kind::Fill);
    EXPECT_EQ(calls[i].color, GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(sameRect(calls[i++].rect, c.rcItem));
    if (c.textRect) {
        ASSERT_LT(i, calls.size());
        EXPECT_EQ(calls[i].kind, Kind::Text);
        EXPECT_EQ(calls[i].text, "B&C");
        EXPECT_EQ(calls[i].nFormat, c.nTextFlags);
        EXPECT_TRUE(sameRect(calls[i].rect, *c.textRect))
            << calls[i].rect.left << "," << calls[i].rect.top << "," << calls[i].rect.right << ","
            << calls[i].rect.bottom;
        ++i;
    }
    // One colour per edge, each plain on the face, the light one the lighter.
    std::optional<COLORREF> light;
    std::optional<COLORREF> dark;
    for (const Line& line : c.lines) {
        ASSERT_LT(i, calls.size());
        EXPECT_EQ(calls[i].kind, Kind::Line);
        EXPECT_EQ(calls[i].from.x, line.from.x);
        EXPECT_EQ(calls[i].from.y, line.from.y);
        EXPECT_EQ(calls[i].to.x, line.to.x);
        EXPECT_EQ(calls[i].to.y, line.to.y);
        std::optional<COLORREF>& edge = line.bLight ? light : dark;
        if (!edge) {
            edge = calls[i].color;
        }
        EXPECT_EQ(calls[i].color, *edge);
        EXPECT_GE(ContrastRatio(calls[i].color, GetSysColor(COLOR_BTNFACE)), 3.0);
        ++i;
    }
    if (light && dark) {
        EXPECT_GT(RelativeLuminance(*light), RelativeLuminance(*dark));
    }
    // The saved state comes back: no clipping left behind.
    ASSERT_EQ(i + 1, calls.size());
    EXPECT_EQ(calls[i].kind, Kind::Clip);
    EXPECT_TRUE(sameRect(calls[i].rect, RECT{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Items, DrawItemTest,
    testing::Values(
        DrawCase{
            "ownerDrawnWithoutMark", 0, TRUE, 0, HDF_LEFT, kItem, RECT{105, 0, 175, 20}, kLeft, {}},
        DrawCase{"ascending", 1, TRUE, 0, HDF_LEFT, kItem, RECT{105, 0, 155, 20}, kLeft,
                 kAscending},
        DrawCase{"descending", 1, FALSE, 0, HDF_LEFT, kItem, RECT{105, 0, 155, 20}, kLeft,
                 kDescending},
        DrawCase{"pressedTextMovesMarkStays", 1, TRUE, ODS_SELECTED, HDF_LEFT, kItem,
                 RECT{106, 2, 156, 20}, kLeft, kAscending},
        DrawCase{"pressedWithFocusDoesNotMove", 1, TRUE, ODS_SELECTED | 0x10, HDF_LEFT, kItem,
                 RECT{105, 0, 155, 20}, kLeft, kAscending},
        DrawCase{"rightAligned", 1, TRUE, 0, HDF_RIGHT, kItem, RECT{105, 0, 155, 20}, 0x8926,
                 kAscending},
        DrawCase{"centreTestedFirst",
                 0,
                 TRUE,
                 0,
                 HDF_CENTER | HDF_RIGHT,
                 kItem,
                 RECT{105, 0, 175, 20},
                 0x8925,
                 {}},
        DrawCase{
            "narrowShowsNoText", 0, TRUE, 0, HDF_LEFT, RECT{100, 0, 110, 20}, std::nullopt, 0, {}},
        DrawCase{"narrowSortColumnKeepsMark",
                 1,
                 TRUE,
                 0,
                 HDF_LEFT,
                 RECT{100, 0, 125, 20},
                 std::nullopt,
                 0,
                 {{{110, 5}, {115, 14}, true},
                  {{115, 14}, {103, 14}, true},
                  {{104, 14}, {110, 4}, false}}}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, SerializeRoundTripsWidthsAndRefusesAnotherCount) {
    ASSERT_TRUE(m_list.SetColumns("A,10;B,20;C,30"));
    CSortHeaderCtrl& header = m_list.GetSortHeader();
    std::vector<BYTE> bytes;
    {
        CArchive ar(bytes, CArchive::store);
        header.Serialize(ar);
    }
    EXPECT_EQ(bytes, (std::vector<BYTE>{3, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}));

    std::vector<BYTE> wider = {3, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0};
    CArchive load(wider, CArchive::load);
    header.Serialize(load);
    HDITEM item{};
    item.mask = HDI_WIDTH;
    header.GetItem(2, &item);
    EXPECT_EQ(item.cxy, 60);

    std::vector<BYTE> other = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    CArchive refused(other, CArchive::load);
    header.Serialize(refused);
    header.GetItem(0, &item);
    EXPECT_EQ(item.cxy, 40);
}

// The mark as the user sees it: pixels of the header grabbed after the sort.
class MarkPixelsTest : public ListTest, public testing::WithParamInterface<BOOL> {};

TEST_P(MarkPixelsTest, TriangleOnTheSortColumnOnly) {
    const BOOL bAscending = GetParam();
    ASSERT_TRUE(m_list.SetColumns("A,80;B,90;C,80"));
    m_pParentWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pParentWidget.get()));
    m_list.SortByColumn(0, TRUE);
    m_list.SortByColumn(1, bAscending);
    QHeaderView* pHeader = static_cast<uiqt::ListView*>(m_list.GetWidget())->Header();
    const QImage image = pHeader->grab().toImage();
    const int B = pHeader->height();
    const int u = B / 4;
    // The mark's right edge, a unit inside the heading's.
    const int R = pHeader->sectionViewportPosition(1) + pHeader->sectionSize(1) - u;
    const QRgb face =
        QColor(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
               GetBValue(GetSysColor(COLOR_BTNFACE)))
            .rgb();
    auto rgb = [](int index) {
        const COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).rgb();
    };
    // Each edge's colour, read where no other line of the mark covers it, must stand out
    // from the face by WCAG's 3:1 for graphics: the palette's own light edge is white on a
    // near-white face.
    const QRgb light = bAscending ? image.pixel(R - u, B - u - 1) : image.pixel(R - u - 1, u);
    const QRgb dark =
        bAscending ? image.pixel(R - 3 * u - 1, B - u - 1) : image.pixel(R - 2 * u, u);
    auto colorRef = [](QRgb pixel) {
        return RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)),
                   static_cast<BYTE>(qBlue(pixel)));
    };
    const COLORREF crFace = colorRef(face);
    EXPECT_GE(ContrastRatio(colorRef(light), crFace), 3.0)
        << std::hex << light << " on " << face << std::dec;
    EXPECT_GE(ContrastRatio(colorRef(dark), crFace), 3.0)
        << std::hex << dark << " on " << face << std::dec;
    EXPECT_GT(RelativeLuminance(colorRef(light)), RelativeLuminance(colorRef(dark)));
    EXPECT_NE(rgb(COLOR_BTNHIGHLIGHT), face);
    // Pixels that no other line of the mark covers; where the edges meet, the later line
    // wins and the rasterisation of a slanted line is not pinned down.
    if (bAscending) {
        EXPECT_EQ(image.pixel(R - u, B - u - 1), light);  // base, drawn from right to left
        EXPECT_EQ(image.pixel(R - 2 * u, B - u - 1), light);
        EXPECT_EQ(image.pixel(R - 3 * u - 1, B - u - 1), dark);
        EXPECT_EQ(image.pixel(R - 3 * u - 2, B - u - 1), face);  // end point left out
        EXPECT_EQ(image.pixel(R - 2 * u, u - 1), face);          // end point left out
    } else {
        EXPECT_EQ(image.pixel(R - u - 1, u), light);  // the dark base stops short of it
        EXPECT_EQ(image.pixel(R - 2 * u, u), dark);
        EXPECT_EQ(image.pixel(R - 3 * u - 1, u), dark);
        EXPECT_EQ(image.pixel(R - 2 * u - 2, B - u), dark);
        EXPECT_EQ(image.pixel(R - 2 * u - 1, B - u), face);  // end point left out
    }
    // Two units clear of the next heading: no line of the mark there.
    for (int x = R - u + 1; x < R + u; ++x) {
        for (int y = 0; y < B; ++y) {
            EXPECT_FALSE(image.pixel(x, y) == light || image.pixel(x, y) == dark) << x << "," << y;
        }
    }
    // Column 0 stays owner-drawn but carries no mark any more.
    const int R0 = pHeader->sectionViewportPosition(0) + pHeader->sectionSize(0);
    for (int x = R0 - 5 * u; x < R0; ++x) {
        for (int y = 0; y < B; ++y) {
            EXPECT_EQ(image.pixel(x, y) == light || image.pixel(x, y) == dark, false)
                << x << "," << y;
        }
    }
    image.save(QString("header-mark-%1.png").arg(bAscending ? "up" : "down"));
}

INSTANTIATE_TEST_SUITE_P(Directions, MarkPixelsTest, testing::Values(TRUE, FALSE));

// Every heading of the log list shows whole beside the mark, from the columns' first
// widths on: the sorted column is as wide as its heading in the header's font, the margins
// and the mark need, and no wider when it had the room already.
TEST_F(ListTest, SortedHeadingsOfTheLogListShowWhole) {
    ASSERT_TRUE(m_list.SetColumns(kLogColumns));
    m_pParentWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pParentWidget.get()));
    QHeaderView* pHeader = static_cast<uiqt::ListView*>(m_list.GetWidget())->Header();
    const int u = pHeader->height() / 4;
    const int kFirstWidths[] = {70, 130, 60, 90, 90, 90, 90};
    for (int nColumn = 0; nColumn < 7; ++nColumn) {
        char text[64];
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(m_list.GetSortHeader().GetItem(nColumn, &item));
        m_list.SortByColumn(nColumn, TRUE);
        const int nText = pHeader->fontMetrics().horizontalAdvance(QString::fromUtf8(text));
        EXPECT_EQ(pHeader->sectionSize(nColumn), std::max(kFirstWidths[nColumn], nText + 6 * u))
            << text;
    }
}

// The pixels of the sorted "AL Q P E" heading beside its mark equal those of the same
// heading drawn in a column far wider than it: nothing of it is cut or elided.
TEST_F(ListTest, SortedHeadingIsDrawnWhole) {
    ASSERT_TRUE(m_list.SetColumns("AL Q P E,60;AL Q P E,400"));
    m_pParentWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pParentWidget.get()));
    m_list.SortByColumn(1, TRUE);  // the wide twin stays owner-drawn, without the mark
    m_list.SortByColumn(0, TRUE);
    QHeaderView* pHeader = static_cast<uiqt::ListView*>(m_list.GetWidget())->Header();
    QCoreApplication::processEvents();
    const QImage image = pHeader->grab().toImage();
    const int u = pHeader->height() / 4;
    const int nText = pHeader->fontMetrics().horizontalAdvance(QStringLiteral("AL Q P E"));
    const int x0 = pHeader->sectionViewportPosition(0) + u;
    const int x1 = pHeader->sectionViewportPosition(1) + u;
    EXPECT_LE(x0 + nText, pHeader->sectionViewportPosition(0) + pHeader->sectionSize(0) - 5 * u);
    int nInk = 0;
    const QRgb face = image.pixel(x1 + nText + 2, 1);
    for (int dx = 0; dx < nText; ++dx) {
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_EQ(image.pixel(x0 + dx, y), image.pixel(x1 + dx, y)) << dx << "," << y;
            nInk += image.pixel(x1 + dx, y) != face;
        }
    }
    EXPECT_GT(nInk, 20);  // the twin did draw the text
    image.save("header-heading-whole.png");
}

struct ContrastCase {
    const char* name;
    COLORREF crColor;
    COLORREF crBackground;
    double dRatio;
    bool bKept;  // the colour itself is given back
};

void PrintTo(const ContrastCase& c, std::ostream* os) {
    *os << c.name;
}

class ContrastingColorTest : public testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastingColorTest, StandsOutByTheRatioAndStaysNear) {
    const ContrastCase& c = GetParam();
    const COLORREF crResult = ContrastingColor(c.crColor, c.crBackground, c.dRatio);
    EXPECT_EQ(crResult == c.crColor, c.bKept);
    EXPECT_GE(ContrastRatio(crResult, c.crBackground), c.dRatio);
    // No further from the colour than it must: one step back toward it falls short.
    if (!c.bKept) {
        auto back = [&](BYTE from, BYTE to) {
            return static_cast<BYTE>(to + (from > to ? 5 : (from < to ? -5 : 0)));
        };
        const COLORREF crNearer = RGB(back(GetRValue(c.crColor), GetRValue(crResult)),
                                      back(GetGValue(c.crColor), GetGValue(crResult)),
                                      back(GetBValue(c.crColor), GetBValue(crResult)));
        EXPECT_LT(ContrastRatio(crNearer, c.crBackground), c.dRatio);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, ContrastingColorTest,
    testing::Values(
        ContrastCase{"whiteOnLightGrey", RGB(255, 255, 255), RGB(239, 239, 239), 3.0, false},
        ContrastCase{"greyShadowOnLightGrey", RGB(160, 160, 160), RGB(239, 239, 239), 4.5, false},
        ContrastCase{"whiteOnClassicGrey", RGB(255, 255, 255), RGB(192, 192, 192), 3.0, false},
        ContrastCase{"blackOnLightGrey", RGB(0, 0, 0), RGB(239, 239, 239), 4.5, true},
        ContrastCase{"whiteOnDarkGrey", RGB(255, 255, 255), RGB(53, 53, 53), 3.0, true},
        ContrastCase{"darkShadowOnDarkGrey", RGB(30, 30, 30), RGB(53, 53, 53), 3.0, false},
        ContrastCase{"blueOnWhite", RGB(0, 0, 255), RGB(255, 255, 255), 3.0, true}),
    [](const testing::TestParamInfo<ContrastCase>& info) { return std::string(info.param.name); });

TEST(Contrast, RatiosOfKnownPairs) {
    EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(0x77, 0x77, 0x77), RGB(255, 255, 255)), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(239, 239, 239)), 1.15, 0.01);
    EXPECT_DOUBLE_EQ(ContrastRatio(RGB(12, 34, 56), RGB(12, 34, 56)), 1.0);
}

}  // namespace
