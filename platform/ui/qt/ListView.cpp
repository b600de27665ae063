/*
 * Shows long lists in rows of one height, so a row's place is a product and no offset is stored
 * per row. The vertical bar counts rows; PixelTop turns its value into a 64-bit pixel position,
 * from which painting, hit tests and selection work. updateGeometries places heading, rows and
 * footer and sets the scroll ranges, so changes of rows, columns, font or footer must lead to it.
 * m_nPixelTop holds the position last drawn, and scrollContentsBy moves the picture by the
 * difference. A new current row and a click on a heading go to the parent as WM_NOTIFY.
 */
#include "platform/ui/qt/ListView.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/ListTypes.h"
#include "platform/ui/RowShades.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/WidgetHandles.h"

namespace uiqt {
namespace {

// Viewport y within which rows are placed to the pixel; Qt adds window positions to these.
constexpr qint64 kExactPixels = INT_MAX / 2;
// Where a row further off stands, above or below: past kExactPixels with all of its height.
constexpr int kFarMark = static_cast<int>(kExactPixels) + (1 << 20);

// C++ division cuts toward zero; this rounds down, so a pixel just above row 0 belongs to row -1.
// With d = 20, -5 gives -1 where plain division gives 0, and -20 gives -1 as well. The divisor
// must be positive.
qint64 FloorDiv(qint64 n, qint64 d) {
    const qint64 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Red is in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is ignored and
// the colour is opaque.
QColor ToQColor(uint32_t crColor) {
    return QColor(static_cast<int>(crColor & 0xFF), static_cast<int>((crColor >> 8) & 0xFF),
                  static_cast<int>((crColor >> 16) & 0xFF));
}

}  // namespace

// The line under the rows: its text, cut at the end with an ellipsis where the line is too
// short for it (the whole text is then its tooltip), and the legend at its right end: a
// swatch of each shade as its rows are painted, and the shade's words. A label, whose
// text() is the whole text.
class FooterLine final : public QLabel {
public:
    explicit FooterLine(QWidget* pParent) : QLabel(pParent) {
        // paintEvent draws the line without calling QLabel's own, so the background has to come
        // from Qt's automatic fill.
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
        setContentsMargins(4, 1, 4, 1);
        setTextFormat(Qt::PlainText);
    }

    void SetLine(const QString& strText, const std::vector<ListView::LegendItem>& legend) {
        m_legend = legend;
        setText(strText);
        // The legend takes room from the text, so a new legend can cut the text, or let it fit,
        // even when the text itself is the same.
        UpdateTip();
        update();
    }

    // One line whatever the text: the rows keep the rest.
    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        return QSize(fontMetrics().horizontalAdvance(text()) + LegendWidth() + margins.left() +
                         margins.right(),
                     fontMetrics().height() + margins.top() + margins.bottom() + 2);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* pEvent) override {
        QLabel::resizeEvent(pEvent);
        UpdateTip();
    }

    void paintEvent(QPaintEvent* pEvent) override {
        (void)pEvent;
        QPainter painter(this);
        const QRect room = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        const int nTextRoom = TextRoom();
        painter.setPen(palette().color(QPalette::WindowText));
        if (nTextRoom > 0 && !text().isEmpty()) {
            painter.drawText(QRect(room.left(), room.top(), nTextRoom, room.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(text(), Qt::ElideRight, nTextRoom));
        }
        // LegendWidth includes the gap before the first swatch, which is skipped here so that the
        // last words end at the right edge. QRect's right() is the last pixel inside, hence the +
        // 1. When the legend is wider than the line, nX starts left of it and the text has no room
        // at all.
        int nX = room.right() + 1 - LegendWidth() + LeadGap();
        const int nSwatch = SwatchSize();
        for (const ListView::LegendItem& item : m_legend) {
            const QRect swatch(nX, room.top() + (room.height() - nSwatch) / 2, nSwatch, nSwatch);
            painter.fillRect(swatch, ToQColor(ShadeBackground(item.shade)));
            painter.fillRect(QRect(swatch.left(), swatch.top(), kShadeEdgeWidth, nSwatch),
                             ToQColor(ShadeEdge(item.shade)));
            painter.setPen(ToQColor(ShadeEdge(item.shade)));
            // A one-pixel pen draws an outline one pixel wider and higher than the rectangle
            // given; taking one off each keeps it on the swatch.
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
            nX += nSwatch + kSwatchGap;
            const int nWords = metrics.horizontalAdvance(item.strText);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(QRect(nX, room.top(), nWords, room.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, item.strText);
            nX += nWords + kItemGap;
        }
    }

private:
    static constexpr int kSwatchGap = 4;
    static constexpr int kItemGap = 12;

    int SwatchSize() const { return std::max(6, fontMetrics().height() - 4); }
    int LeadGap() const { return m_legend.empty() || text().isEmpty() ? 0 : kItemGap; }
    int LegendWidth() const {
        if (m_legend.empty()) {
            return 0;
        }
        // The sum starts one gap short because n items have n - 1 gaps between them; LeadGap gives
        // the gap back when text stands before the legend. With swatches of 12 and words of 30 and
        // 40 pixels the width is 114 alone and 126 after a text. paintEvent must advance by the
        // same amounts.
        int nWidth = LeadGap() - kItemGap;
        for (const ListView::LegendItem& item : m_legend) {
            nWidth += kItemGap + SwatchSize() + kSwatchGap +
                      fontMetrics().horizontalAdvance(item.strText);
        }
        return nWidth;
    }
    // The legend comes first and the text gets what is left, down to nothing.
    int TextRoom() const { return std::max(0, contentsRect().width() - LegendWidth()); }
    void UpdateTip() {
        const bool bCut = fontMetrics().horizontalAdvance(text()) > TextRoom();
        setToolTip(bCut ? text() : QString());
    }

    std::vector<ListView::LegendItem> m_legend;
};

ListView::ListView(QWidget* pParent)
    : QAbstractItemView(pParent), m_pModel(new ListModel(this)), m_pHeader(new HeaderView(this)) {
    // The height of every row, by which positions are divided, so it must be set before the first
    // layout. changeEvent works it out in the same way for a new font.
    m_nRowHeight = fontMetrics().height() + 4;
    // A click on a heading belongs to the list's owner; Qt neither sorts nor selects a column.
    m_pHeader->setSortIndicatorShown(false);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &ListView::OnSectionClicked);
    connect(m_pHeader, &QHeaderView::sectionResized, this, &ListView::OnColumnsChanged);
    connect(m_pHeader, &QHeaderView::sectionMoved, this, &ListView::OnColumnsChanged);
    connect(m_pHeader, &QHeaderView::sectionCountChanged, this, &ListView::OnColumnsChanged);
    connect(m_pHeader, &QHeaderView::geometriesChanged, this, &ListView::updateGeometries);
    connect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this,
            &ListView::ResizeColumnToContents);

    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // This makes the vertical bar's value a row number, which TopRow and all pixel positions build
    // on. The horizontal bar counts pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    // Comes last, as it lays the view out and needs the heading and the row height for that.
    setModel(m_pModel);
}

ListView::~ListView() {
    // The list's object releases what its rows own while the rows still exist.
    SendDestroyOnce(this);
    SendDestroyOnce(m_pHeader);
}

void ListView::setModel(QAbstractItemModel* pModel) {
    if (pModel == model()) {
        return;
    }
    // The old model may live on; with these left in place, its resets and removals would still
    // scroll and repaint this view.
    for (const QMetaObject::Connection& connection : m_modelConnections) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    // The heading takes the model first: the base call resets the view, and reset lays it out by
    // the heading's columns.
    m_pHeader->setModel(pModel);
    QAbstractItemView::setModel(pModel);
    if (pModel != nullptr) {
        m_modelConnections.push_back(
            connect(pModel, &QAbstractItemModel::modelReset, this, &ListView::scrollToTop));
        // Qt's view has a virtual function for rows about to be removed but none for rows removed,
        // and only afterwards is the row count right for the scroll range.
        m_modelConnections.push_back(
            connect(pModel, &QAbstractItemModel::rowsRemoved, this, [this] {
                updateGeometries();
                viewport()->update();
            }));
    }
    updateGeometries();
}

void ListView::setSelectionModel(QItemSelectionModel* pSelectionModel) {
    // The base refuses a selection model that was made for another model and keeps the one it has.
    // The connection is therefore dropped first and made again to whatever selectionModel() then
    // returns, not to the argument.
    disconnect(m_currentConnection);
    QAbstractItemView::setSelectionModel(pSelectionModel);
    if (selectionModel() == nullptr) {
        return;
    }
    m_currentConnection = connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                                  [this](const QModelIndex& current) {
                                      if (!current.isValid()) {
                                          return;
                                      }
                                      // Sent when the current row changes, not when the current
                                      // cell moves within its row. The state tells of focus alone;
                                      // iSubItem, uOldState and the other fields stay zero.
                                      NMLISTVIEW notify{};
                                      notify.hdr.code = LVN_ITEMCHANGED;
                                      notify.iItem = current.row();
                                      notify.uNewState = LVIS_FOCUSED;
                                      notify.uChanged = LVIF_STATE;
                                      Notify(notify.hdr);
                                  });
}

// Typed letters leave the current row where it is, and Qt's own search through the model's texts
// does not run.
void ListView::keyboardSearch(const QString& search) {
    (void)search;
}

void ListView::reset() {
    QAbstractItemView::reset();
    // -1 means that no far row is remembered; row numbers from before the reset must not answer a
    // later RowAtY.
    m_nFarAbove = -1;
    m_nFarBelow = -1;
    // The whole view is painted anew, so the next scroll has to measure its distance from here.
    m_nPixelTop = PixelTop();
    updateGeometries();
    viewport()->update();
}

void ListView::SetExtendedStyle(DWORD dwStyle) {
    m_dwExtendedStyle = dwStyle;
    setSelectionBehavior((dwStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                          : QAbstractItemView::SelectItems);
    // The grid takes a pixel from each cell's width and height, so turning it on or off changes
    // every cell in view.
    viewport()->update();
}

void ListView::SetHeadingsClickable(bool bClickable) {
    m_pHeader->setSectionsClickable(bClickable);
}

void ListView::SetFooter(const QString& strText) {
    m_strFooter = strText;
    UpdateFooter();
}

void ListView::SetFooterLegend(std::vector<LegendItem> items) {
    m_legend = std::move(items);
    UpdateFooter();
}

void ListView::UpdateFooter() {
    if (m_strFooter.isEmpty() && m_legend.empty()) {
        // The footer exists only while it has something to show. The pointer must be null before
        // updateGeometries runs, which takes null to mean a footer height of 0.
        delete m_pFooter;
        m_pFooter = nullptr;
    } else {
        if (m_pFooter == nullptr) {
            m_pFooter = new FooterLine(this);
        }
        m_pFooter->SetLine(m_strFooter, m_legend);
        // A child widget made after its parent was shown stays hidden until it is shown itself.
        m_pFooter->show();
    }
    updateGeometries();
}

void ListView::SetEmptyHint(const QString& strText) {
    m_strEmptyHint = strText;
    viewport()->update();
}

int ListView::RowCount() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int ListView::TopRow() const {
    return verticalScrollBar()->value();
}

// Counts whole rows only, and at least one, so that the page keys still move in a view lower than
// a row.
int ListView::PageRows() const {
    return std::max(1, viewport()->height() / m_nRowHeight);
}

// How far the rows are moved down on the last page so that the last one ends at the foot of the
// view. With 100 rows of 20 pixels in a view of 90, four rows fit and the bar ends at 96. There
// the four take 80 pixels, the shift is 10, and the lower half of row 95 shows at the top.
// Anywhere else, and when nothing scrolls, it is 0.
int ListView::EndShift() const {
    const QScrollBar* pDown = verticalScrollBar();
    if (pDown->maximum() <= 0 || pDown->value() != pDown->maximum()) {
        return 0;
    }
    const qint64 nBelow = (static_cast<qint64>(RowCount()) - TopRow()) * m_nRowHeight;
    return static_cast<int>(std::max<qint64>(0, viewport()->height() - nBelow));
}

// The position of the view's top line, counted from the top of row 0. It needs 64 bits: 200
// million rows of 20 pixels are 4 billion pixels, more than an int holds.
qint64 ListView::PixelTop() const {
    return static_cast<qint64>(TopRow()) * m_nRowHeight - EndShift();
}

int ListView::FirstRowInView() const {
    const qint64 nFirst = FloorDiv(PixelTop(), m_nRowHeight);
    return static_cast<int>(std::max<qint64>(nFirst, 0));
}

// A row that is only partly in view counts. With no rows, or no height, the result is less than
// FirstRowInView(), which callers take to mean that nothing is in view.
int ListView::LastRowInView() const {
    const int nHeight = viewport()->height();
    if (nHeight <= 0) {
        return FirstRowInView() - 1;
    }
    const qint64 nLast = FloorDiv(PixelTop() + nHeight - 1, m_nRowHeight);
    return static_cast<int>(std::min<qint64>(nLast, static_cast<qint64>(RowCount()) - 1));
}

bool ListView::ShowsGrid() const {
    return (m_dwExtendedStyle & LVS_EX_GRIDLINES) != 0;
}

// The y of a row's top in the viewport. A row too far off for exact pixels gets a fixed mark
// instead, and its number is kept so that RowAtY can turn the mark back into the row. Qt needs
// this when it builds a selection rectangle from the cell where the selection began, which may be
// millions of rows away. One row is kept on each side, the last one asked for.
int ListView::RowY(int nRow) const {
    const qint64 nY = static_cast<qint64>(nRow) * m_nRowHeight - PixelTop();
    if (nY < -kExactPixels) {
        m_nFarAbove = nRow;
        return -kFarMark;
    }
    if (nY > kExactPixels) {
        m_nFarBelow = nRow;
        return kFarMark;
    }
    return static_cast<int>(nY);
}

int ListView::RowAtY(int nY) const {
    qint64 nRow;
    // Past the exact range y is RowY's mark, and dividing it by the row height would give some
    // other row.
    if (nY < -kExactPixels && m_nFarAbove >= 0) {
        nRow = m_nFarAbove;
    } else if (nY > kExactPixels && m_nFarBelow >= 0) {
        nRow = m_nFarBelow;
    } else {
        nRow = FloorDiv(PixelTop() + nY, m_nRowHeight);
    }
    // The empty room below the last row belongs to no row.
    return nRow >= 0 && nRow < RowCount() ? static_cast<int>(nRow) : -1;
}

QRect ListView::RowsRect(int nFirst, int nLast) const {
    // Cutting to the rows in view comes before the multiplication, so even a range of every row
    // gives a height that fits an int.
    nFirst = std::max(nFirst, FirstRowInView());
    nLast = std::min(nLast, LastRowInView());
    if (nFirst > nLast) {
        return {};
    }
    const int nY = RowY(nFirst);
    return QRect(0, nY, viewport()->width(), (nLast - nFirst + 1) * m_nRowHeight) &
           viewport()->rect();
}

QRect ListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) {
        return {};
    }
    // With a grid the cell leaves its last pixel column and line to the grid: a 20-pixel row at y
    // 40 has cells on 40..58 and its line on 59.
    const int nGrid = ShowsGrid() ? 1 : 0;
    return QRect(m_pHeader->sectionViewportPosition(index.column()), RowY(index.row()),
                 m_pHeader->sectionSize(index.column()) - nGrid, m_nRowHeight - nGrid);
}

QModelIndex ListView::indexAt(const QPoint& point) const {
    const int nRow = RowAtY(point.y());
    const int nColumn = m_pHeader->logicalIndexAt(point.x());
    if (nRow < 0 || nColumn < 0) {
        return {};
    }
    return model()->index(nRow, nColumn, rootIndex());
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) {
        return;
    }
    // Qt's only scroll from a timer is a click's late one; a scroll by the user since wins.
    if (m_bInTimer && m_bScrolledSincePress) {
        return;
    }
    // Across, by pixels, to show the cell's column.
    const int nWidth = viewport()->width();
    const int nLeft = m_pHeader->sectionPosition(index.column());
    const int nCellWidth = m_pHeader->sectionSize(index.column());
    const int nOffset = m_pHeader->offset();
    if (hint == PositionAtCenter) {
        // In a view 400 wide, a 100-pixel column at 700 scrolls to 550 and so stands at 150..249.
        // The bar itself cuts values outside its range.
        horizontalScrollBar()->setValue(nLeft - (nWidth - nCellWidth) / 2);
    } else if (nLeft < nOffset || nCellWidth > nWidth) {
        // A column wider than the view is lined up by its left edge, so that the start of its text
        // shows.
        horizontalScrollBar()->setValue(nLeft);
    } else if (nLeft - nOffset + nCellWidth > nWidth) {
        horizontalScrollBar()->setValue(nLeft - nWidth + nCellWidth);
    }

    // Down, by rows: a row above the view comes to the top, one below it to the bottom.
    const int nRow = index.row();
    const int nHeight = viewport()->height();
    if (hint == EnsureVisible) {
        // Measured from PixelTop and not from the top row's number, so the row cut off at the top
        // of the last page counts as above the view.
        const qint64 nY = static_cast<qint64>(nRow) * m_nRowHeight - PixelTop();
        if (nY < 0 || m_nRowHeight > nHeight) {
            hint = PositionAtTop;
        } else if (nY + m_nRowHeight > nHeight) {
            hint = PositionAtBottom;
        }
    }
    if (hint != EnsureVisible) {
        // The rows that fit above it, in the part of the view it stands at the foot of.
        const int nRoom = hint == PositionAtBottom   ? nHeight
                          : hint == PositionAtCenter ? nHeight / 2
                                                     : 0;
        // With rows of 20 in a view of 90, four fit and three stand above the target: row 50 at
        // the bottom makes row 47 the top one. For the centre the room is 45, one row stands above
        // and the top row is 49. For the top the quotient is 0 and the lower bound makes it no
        // rows.
        const int nAbove = std::max(0, nRoom / m_nRowHeight - 1);
        verticalScrollBar()->setValue(std::max(0, nRow - nAbove));
    }
    update(index);
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    const int nRows = RowCount();
    const int nColumns = m_pHeader->count();
    if (nRows == 0 || nColumns == 0) {
        return {};
    }
    // The first and last columns as shown, past hidden ones.
    int nFirstVisual = 0;
    // Stops at the last column at the latest, so the position stays valid even when all columns
    // are hidden.
    while (nFirstVisual < nColumns - 1 &&
           m_pHeader->isSectionHidden(m_pHeader->logicalIndex(nFirstVisual))) {
        ++nFirstVisual;
    }
    int nLastVisual = nColumns - 1;
    while (nLastVisual > nFirstVisual &&
           m_pHeader->isSectionHidden(m_pHeader->logicalIndex(nLastVisual))) {
        --nLastVisual;
    }
    // Without a current cell every key starts at the first, but Home and End at their ends.
    const QModelIndex current = currentIndex();
    if (!current.isValid() && cursorAction != MoveHome && cursorAction != MoveEnd) {
        return model()->index(0, m_pHeader->logicalIndex(nFirstVisual), rootIndex());
    }
    int nRow = current.isValid() ? current.row() : 0;
    // The column is followed by its shown position, so left and right go by what the user sees,
    // and is turned back into a model column at the end.
    int nVisual = current.isValid() ? m_pHeader->visualIndex(current.column()) : nFirstVisual;
    // Gives the next shown position in the direction of nBy, or one outside
    // nFirstVisual..nLastVisual when there is none, which the callers test for. With position 1 of
    // 0..3 hidden, a step right from 0 gives 2 and one from 3 gives 4.
    const auto step = [&](int nBy) {
        int nNext = nVisual + nBy;
        while (nNext >= nFirstVisual && nNext <= nLastVisual &&
               m_pHeader->isSectionHidden(m_pHeader->logicalIndex(nNext))) {
            nNext += nBy;
        }
        return nNext;
    };
    switch (cursorAction) {
        case MoveUp:
            nRow = std::max(nRow - 1, 0);
            break;
        case MoveDown:
            nRow = std::min(nRow + 1, nRows - 1);
            break;
        case MovePageUp:
            nRow = std::max(nRow - PageRows(), 0);
            break;
        case MovePageDown:
            // Added in 64 bits, as a row number near the top of int plus a page would overflow.
            nRow = static_cast<int>(
                std::min<qint64>(static_cast<qint64>(nRow) + PageRows(), nRows - 1));
            break;
        // A table's Home and End stay in the row; a report list's go to its ends.
        case MoveHome:
            nRow = 0;
            break;
        case MoveEnd:
            nRow = nRows - 1;
            break;
        case MoveLeft:
        case MovePrevious: {
            const int nNext = step(-1);
            if (nNext >= nFirstVisual) {
                // MoveLeft stops at the first shown column, while MovePrevious goes on at the end
                // of the row above. In the first row both stay where they are. MoveRight and
                // MoveNext mirror this at the other end.
                nVisual = nNext;
            } else if (cursorAction == MovePrevious && nRow > 0) {
                --nRow;
                nVisual = nLastVisual;
            }
            break;
        }
        case MoveRight:
        case MoveNext: {
            const int nNext = step(1);
            if (nNext <= nLastVisual) {
                nVisual = nNext;
            } else if (cursorAction == MoveNext && nRow < nRows - 1) {
                ++nRow;
                nVisual = nFirstVisual;
            }
            break;
        }
    }
    return model()->index(nRow, m_pHeader->logicalIndex(nVisual), rootIndex());
}

int ListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int ListView::verticalOffset() const {
    // Qt keeps a pressed point as the point plus this offset and takes the offset off again
    // as the mouse moves, so only differences count: they stay right in the arithmetic of
    // 32 bits when the pixels above the view outgrow an int.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(PixelTop())));
}

bool ListView::isIndexHidden(const QModelIndex& index) const {
    // Rows cannot be hidden, so the column alone decides.
    return m_pHeader->isSectionHidden(index.column());
}

void ListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel* pSelection = selectionModel();
    if (pSelection == nullptr) {
        return;
    }
    // A drag upward or to the left gives a rectangle with its corners swapped, so the ends are put
    // in order first.
    const int nTop = RowAtY(std::min(rect.top(), rect.bottom()));
    const int nBottom = RowAtY(std::max(rect.top(), rect.bottom()));
    const int nLeft = m_pHeader->logicalIndexAt(std::min(rect.left(), rect.right()));
    const int nRight = m_pHeader->logicalIndexAt(std::max(rect.left(), rect.right()));
    if (nTop < 0 || nBottom < 0 || nLeft < 0 || nRight < 0) {
        // When an end is over no row or no column, the selection stays as it was, whatever the
        // command.
        return;
    }
    QAbstractItemModel* pModel = model();
    QItemSelection selection;
    if (!m_pHeader->sectionsMoved()) {
        // With columns in model order one range is enough, and it takes in hidden columns between
        // its ends. When whole rows are selected, the command carries Qt's Rows flag, which widens
        // the range to all columns.
        selection.append(QItemSelectionRange(pModel->index(nTop, nLeft, rootIndex()),
                                             pModel->index(nBottom, nRight, rootIndex())));
    } else {
        // Columns in the order shown are not a run of model columns: one range each.
        const int nFrom = std::min(m_pHeader->visualIndex(nLeft), m_pHeader->visualIndex(nRight));
        const int nTo = std::max(m_pHeader->visualIndex(nLeft), m_pHeader->visualIndex(nRight));
        // With model columns 0, 1, 2 shown as 2, 0, 1, a drag over the first two shown takes
        // columns 2 and 0 and leaves out 1, which a single range from 0 to 2 would include.
        for (int nVisual = nFrom; nVisual <= nTo; ++nVisual) {
            const int nColumn = m_pHeader->logicalIndex(nVisual);
            if (!m_pHeader->isSectionHidden(nColumn)) {
                selection.append(QItemSelectionRange(pModel->index(nTop, nColumn, rootIndex()),
                                                     pModel->index(nBottom, nColumn, rootIndex())));
            }
        }
    }
    pSelection->select(selection, command);
}

QRegion ListView::visualRegionForSelection(const QItemSelection& selection) const {
    // Only what of each range is in view: a range of every row is one rectangle.
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model() || range.parent() != rootIndex()) {
            continue;
        }
        // Qt repaints this region when the selection changes, so rows out of view can be left out.
        const QRect rows = RowsRect(range.top(), range.bottom());
        if (rows.isEmpty()) {
            continue;
        }
        for (int nColumn = range.left(); nColumn <= range.right(); ++nColumn) {
            if (m_pHeader->isSectionHidden(nColumn)) {
                continue;
            }
            const QRect cells(m_pHeader->sectionViewportPosition(nColumn), rows.top(),
                              m_pHeader->sectionSize(nColumn), rows.height());
            region += cells & viewport()->rect();
        }
    }
    return region;
}

void ListView::initViewItemOption(QStyleOptionViewItem* pOption) const {
    QAbstractItemView::initViewItemOption(pOption);
    // Styles then paint the selection over the whole cell and not just behind its text.
    pOption->showDecorationSelected = true;
}

void ListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
    // A change of one cell goes to Qt, which repaints that cell alone. A larger one repaints its
    // rows across the full width, whichever columns changed, and costs nothing when none of them
    // is in view.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Qt's own would unite a rectangle per changed cell: millions after a sort.
    const QRect rows = RowsRect(std::min(topLeft.row(), bottomRight.row()),
                                std::max(topLeft.row(), bottomRight.row()));
    if (!rows.isEmpty()) {
        viewport()->update(rows);
    }
}

void ListView::rowsInserted(const QModelIndex& parent, int nStart, int nEnd) {
    QAbstractItemView::rowsInserted(parent, nStart, nEnd);
    // Must come before RowsRect, because new rows raise the bar's maximum and can end the last
    // page's shift. With 100 rows of 20 in a view of 90 scrolled to the end, one more row moves
    // PixelTop from 1910 to 1920; updateGeometries sees that and repaints everything.
    updateGeometries();
    // The first rows take the empty list's hint away.
    if (nStart == 0 && !m_strEmptyHint.isEmpty()) {
        viewport()->update();
    }
    const QRect rows = RowsRect(nStart, nEnd);
    if (!rows.isEmpty()) {
        viewport()->update(rows);
    }
}

void ListView::OnColumnsChanged() {
    updateGeometries();
    // updateGeometries repaints only when the rows move up or down, so a change of columns has to
    // ask for it here.
    viewport()->update();
}

void ListView::updateGeometries() {
    // Setting margins and ranges below resizes the viewport, and its resize event leads back here.
    // Such nested calls are dropped; the loop sees their effect in the viewport's size.
    if (m_bInGeometries) {
        return;
    }
    m_bInGeometries = true;
    // Scroll bars that come or go change the room for the rows, and with it the ranges: a
    // second pass settles it.
    for (int nPass = 0; nPass < 3; ++nPass) {
        const QSize before = viewport()->size();
        int nHeading = 0;
        if (!m_pHeader->isHidden()) {
            nHeading =
                std::min(std::max(m_pHeader->minimumHeight(), m_pHeader->sizeHint().height()),
                         m_pHeader->maximumHeight());
        }
        const int nFooter = m_pFooter != nullptr ? m_pFooter->sizeHint().height() : 0;
        // The margins keep the strips above and below the viewport free; the heading and the
        // footer are then placed in them by the viewport's new geometry.
        setViewportMargins(0, nHeading, 0, nFooter);
        const QRect rows = viewport()->geometry();
        m_pHeader->setGeometry(rows.left(), rows.top() - nHeading, rows.width(), nHeading);
        if (m_pHeader->isHidden()) {
            // A hidden widget gets no resize event, so the heading is told by name, its slot being
            // protected.
            QMetaObject::invokeMethod(m_pHeader, "updateGeometries");
        }
        if (m_pFooter != nullptr) {
            m_pFooter->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), nFooter);
        }

        QSize room = viewport()->size();
        const QSize most = maximumViewportSize();
        const int nRows = RowCount();
        const int nLength = m_pHeader->length();
        // If everything fits once both bars are gone, the ranges are worked out for that size.
        // Otherwise each bar could keep the other: 300 by 200 pixels of cells fit a view of that
        // size exactly, but with both bars showing the room is smaller both ways and neither would
        // go.
        if (most.width() >= nLength && most.height() >= static_cast<qint64>(nRows) * m_nRowHeight) {
            room = most;
        }
        // Across by pixels; a step of the arrows is a share of the columns in view.
        int nColumnsInView = 0;
        // Counts how many columns fit whole, from the right end backwards. The step is the room
        // divided by one more than that: 400 pixels with three columns give 100. When not even one
        // fits it is half the room, and never less than 2.
        for (int nVisual = m_pHeader->count() - 1, nWidth = 0; nVisual >= 0; --nVisual) {
            const int nColumn = m_pHeader->logicalIndex(nVisual);
            if (m_pHeader->isSectionHidden(nColumn)) {
                continue;
            }
            nWidth += m_pHeader->sectionSize(nColumn);
            if (nWidth > room.width()) {
                break;
            }
            ++nColumnsInView;
        }
        QScrollBar* pAcross = horizontalScrollBar();
        pAcross->setPageStep(room.width());
        pAcross->setRange(0, std::max(0, nLength - room.width()));
        pAcross->setSingleStep(std::max(room.width() / (std::max(nColumnsInView, 1) + 1), 2));
        // Down by rows: the last page ends with the last row.
        const int nInView = std::max(1, std::min(nRows, room.height() / m_nRowHeight));
        QScrollBar* pDown = verticalScrollBar();
        // 100 rows with 4 in view give 0..96. In a view lower than a row one still counts as in
        // view, so the last row can be reached.
        pDown->setRange(0, std::max(0, nRows - nInView));
        pDown->setPageStep(nInView);
        pDown->setSingleStep(1);
        m_pHeader->setOffset(pAcross->value());
        // An unchanged size means that margins and bars have settled. The limit of three passes
        // ends the loop even if they do not.
        if (viewport()->size() == before) {
            break;
        }
    }
    // A new height moves the last page's rows to its foot without a scroll.
    if (PixelTop() != m_nPixelTop) {
        // Without this, the next scrollContentsBy would shift the picture by a distance measured
        // from the old position.
        m_nPixelTop = PixelTop();
        viewport()->update();
    }
    m_bInGeometries = false;
    QAbstractItemView::updateGeometries();
}

void ListView::mousePressEvent(QMouseEvent* pEvent) {
    // Cleared before the base call, so a scroll made while the press is being handled counts as
    // one since the press.
    m_bScrolledSincePress = false;
    QAbstractItemView::mousePressEvent(pEvent);
}

void ListView::timerEvent(QTimerEvent* pEvent) {
    // Tells scrollTo that the call comes from one of Qt's timers; calls from elsewhere scroll in
    // any case.
    m_bInTimer = true;
    QAbstractItemView::timerEvent(pEvent);
    m_bInTimer = false;
}

void ListView::scrollContentsBy(int dx, int dy) {
    m_bScrolledSincePress = true;
    if (dx != 0) {
        m_pHeader->setOffset(horizontalScrollBar()->value());
    }
    // dy counts rows; the last page moves by a part of one more.
    const qint64 nPixelTop = PixelTop();
    // Going from row 95 to 96 of 100 with rows of 20 in a view of 90 moves PixelTop from 1900 to
    // 1910, so the picture goes up by 10 pixels and not by a row. The stored position has to be
    // renewed on both paths below.
    const qint64 nDy = m_nPixelTop - nPixelTop;
    m_nPixelTop = nPixelTop;
    // After a move of a whole view or more no drawn pixel can be used again. A shorter one shifts
    // them, and Qt repaints the strip laid bare. Comparing in 64 bits first means the distance
    // always fits the int it is then cast to.
    if (std::abs(nDy) >= viewport()->height() || std::abs(dx) >= viewport()->width()) {
        viewport()->update();
    } else {
        viewport()->scroll(dx, static_cast<int>(nDy));
    }
}

QSize ListView::viewportSizeHint() const {
    const qint64 nRows = static_cast<qint64>(RowCount()) * m_nRowHeight;
    // The height is capped so that adding the heading's cannot overflow.
    return QSize(m_pHeader->length(),
                 m_pHeader->height() + static_cast<int>(std::min<qint64>(nRows, kExactPixels)));
}

void ListView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractItemView::resizeEvent(pEvent);
    // The last column as shown takes up the whole change of width, down to the smallest section
    // size. The sizes are the viewport's, so a vertical bar that comes or goes counts too. Before
    // the list is visible, and on the first resize, which has no valid old size, the columns keep
    // their widths.
    const int nDelta = pEvent->size().width() - pEvent->oldSize().width();
    const int nSections = m_pHeader->count();
    if (!isVisible() || !pEvent->oldSize().isValid() || nDelta == 0 || nSections == 0) {
        return;
    }
    const int nLast = m_pHeader->logicalIndex(nSections - 1);
    const int nWidth = m_pHeader->sectionSize(nLast) + nDelta;
    m_pHeader->resizeSection(nLast, std::max(nWidth, m_pHeader->minimumSectionSize()));
}

void ListView::changeEvent(QEvent* pEvent) {
    QAbstractItemView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange) {
        m_nRowHeight = fontMetrics().height() + 4;
        updateGeometries();
        viewport()->update();
    }
}

bool ListView::viewportEvent(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip) {
        return QAbstractItemView::viewportEvent(pEvent);
    }
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const QPoint at = pHelp->pos();
    // To the right of the last column there is no cell, though RowAtY would still name a row.
    const int nRow = at.x() < m_pHeader->length() - m_pHeader->offset() ? RowAtY(at.y()) : -1;
    const QString tip = nRow >= 0 && model() == m_pModel ? m_pModel->RowTip(nRow) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        pEvent->ignore();
    } else {
        // The rectangle keeps the tip up while the mouse stays on the row and takes it down when
        // it leaves.
        QToolTip::showText(pHelp->globalPos(), tip, viewport(), RowsRect(nRow, nRow));
    }
    // The event counts as handled even without a tip, so Qt does not go on to ask the item
    // delegate for one.
    return true;
}

void ListView::DrawEmptyHint(QPainter& painter) const {
    if (m_strEmptyHint.isEmpty()) {
        return;
    }
    const int nMargin = fontMetrics().averageCharWidth() * 2;
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(nMargin, nMargin, -nMargin, -nMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, m_strEmptyHint);
}

void ListView::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(viewport());
    const int nRows = RowCount();
    const int nColumns = m_pHeader->count();
    if (nRows == 0) {
        // Comes before the test for columns, so a list without columns shows the hint as well.
        DrawEmptyHint(painter);
        return;
    }
    if (nRows == 0 || nColumns == 0 || itemDelegate() == nullptr) {
        return;
    }
    const int nTop = FirstRowInView();
    const int nLastInView = LastRowInView();
    if (nLastInView < nTop) {
        return;
    }
    // The source may make the texts of the rows in view at once rather than cell by cell.
    if (model() == m_pModel) {
        // Covers all rows in view and not just those to be painted, and has to come before the
        // loop below asks for their shades.
        m_pModel->PrepareRows(nTop, nLastInView);
    }

    // What needs paint, within the rows and columns there are.
    QRect dirty = pEvent->rect();
    // right() and bottom() are the last pixels inside, hence the - 1. Nothing is left when only
    // the empty room beside or below the cells needs paint.
    dirty.setRight(std::min(dirty.right(), m_pHeader->length() - m_pHeader->offset() - 1));
    dirty.setBottom(std::min(dirty.bottom(), RowY(nLastInView) + m_nRowHeight - 1));
    if (!dirty.isValid()) {
        return;
    }
    // RowAtY gives -1 off the rows; the bounds turn that into a row in view and keep the last from
    // coming before the first.
    const int nFirstRow = std::max(RowAtY(dirty.top()), nTop);
    const int nLastRow = std::min(std::max(RowAtY(dirty.bottom()), nFirstRow), nLastInView);
    // These are shown positions, so the loops go from left to right even when columns were moved.
    // An edge over no column gives -1 and stands for the outermost one.
    int nLeft = m_pHeader->visualIndexAt(dirty.left());
    int nRight = m_pHeader->visualIndexAt(dirty.right());
    if (nLeft < 0) {
        nLeft = 0;
    }
    if (nRight < 0) {
        nRight = nColumns - 1;
    }

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int nGrid = ShowsGrid() ? 1 : 0;
    for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow) {
        const int nY = RowY(nRow);
        const RowShade shade = model() == m_pModel ? m_pModel->ShadeOf(nRow) : RowShade::None;
        if (shade != RowShade::None) {
            // Laid down before the cells, which are drawn over it, and left off the grid's line.
            painter.fillRect(QRect(dirty.left(), nY, dirty.width(), m_nRowHeight - nGrid),
                             ToQColor(ShadeBackground(shade)));
        }
        for (int nVisual = nLeft; nVisual <= nRight; ++nVisual) {
            const int nColumn = m_pHeader->logicalIndex(nVisual);
            if (m_pHeader->isSectionHidden(nColumn)) {
                continue;
            }
            const QModelIndex index = model()->index(nRow, nColumn, rootIndex());
            if (!index.isValid()) {
                continue;
            }
            option.rect = QRect(m_pHeader->sectionViewportPosition(nColumn), nY,
                                m_pHeader->sectionSize(nColumn) - nGrid, m_nRowHeight - nGrid);
            DrawCell(painter, option, index, shade);
        }
        // Over the cells, so that a selected row shows its shade too.
        if (shade != RowShade::None) {
            // x = 0 is the viewport's edge and not the first column's, so the mark stays in view
            // when the columns are scrolled across.
            painter.fillRect(QRect(0, nY, kShadeEdgeWidth, m_nRowHeight - nGrid),
                             ToQColor(ShadeEdge(shade)));
        }
    }

    if (nGrid != 0) {
        const int nColor = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
        painter.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(nColor)), 1, Qt::SolidLine));
        // The lines go on the last pixel of each row and column, which the cell rectangles leave
        // free, so they cut nothing off a cell.
        for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow) {
            const int nY = RowY(nRow) + m_nRowHeight - 1;
            painter.drawLine(dirty.left(), nY, dirty.right(), nY);
        }
        for (int nVisual = nLeft; nVisual <= nRight; ++nVisual) {
            const int nColumn = m_pHeader->logicalIndex(nVisual);
            if (m_pHeader->isSectionHidden(nColumn)) {
                continue;
            }
            const int nX =
                m_pHeader->sectionViewportPosition(nColumn) + m_pHeader->sectionSize(nColumn) - 1;
            painter.drawLine(nX, dirty.top(), nX, dirty.bottom());
        }
    }
}

void ListView::DrawCell(QPainter& painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index, RowShade shade) const {
    // The option is shared by all cells of a paint. Working on a copy keeps one cell's selection,
    // focus or disabled look from passing to the next.
    QStyleOptionViewItem cell = option;
    if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
        // Selection comes before shade: a selected cell keeps the style's own text colour, as its
        // background is the highlight and not the tint.
        cell.state |= QStyle::State_Selected;
    } else if (shade != RowShade::None) {
        // The tint is light in every palette; the text on it is dark in every palette.
        cell.palette.setColor(QPalette::Text, ToQColor(kShadeText));
    }
    // In a view that is disabled as a whole the state and palette stay as they came; only in an
    // enabled one can a single item be shown disabled.
    if (option.state & QStyle::State_Enabled) {
        if (model()->flags(index) & Qt::ItemIsEnabled) {
            cell.palette.setCurrentColorGroup(QPalette::Normal);
        } else {
            cell.state &= ~QStyle::State_Enabled;
            cell.palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }
    // Either the view or its viewport may hold the keyboard focus, and both count.
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus())) {
        cell.state |= QStyle::State_HasFocus;
    }
    // The row's panel is the ground on which the delegate then draws the cell, so it has to come
    // first.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, cell, index);
}

int ListView::sizeHintForColumn(int nColumn) const {
    if (model() == nullptr || nColumn < 0 || nColumn >= m_pHeader->count()) {
        return -1;
    }
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int nRows = RowCount();
    const int nPrecision = m_pHeader->resizeContentsPrecision();
    // The rows in view, then as many more below and above them as the precision allows.
    int nFirst = FirstRowInView();
    int nLast = std::max(LastRowInView(), nFirst - 1);
    const int nWant =
        nPrecision > 0 ? std::max(nPrecision, nLast - nFirst + 1) : nLast - nFirst + 1;
    // With rows 50..59 in view and a precision of 30, a row is added below and one above in turn
    // until 40..69 are measured. At either end of the list the other side supplies the rest. The
    // cost thus follows the precision and not the length of the list.
    while (nLast - nFirst + 1 < nWant && (nFirst > 0 || nLast < nRows - 1)) {
        if (nLast < nRows - 1) {
            ++nLast;
        }
        if (nLast - nFirst + 1 < nWant && nFirst > 0) {
            --nFirst;
        }
    }
    int nHint = 0;
    for (int nRow = nFirst; nRow <= nLast; ++nRow) {
        const QModelIndex index = model()->index(nRow, nColumn, rootIndex());
        if (const QAbstractItemDelegate* pDelegate = itemDelegateForIndex(index)) {
            nHint = std::max(nHint, pDelegate->sizeHint(option, index).width());
        }
    }
    // The cell gives one pixel of the section to the grid, so the section must be that much wider
    // for the text to fit.
    return ShowsGrid() ? nHint + 1 : nHint;
}

void ListView::ResizeColumnToContents(int nColumn) {
    // The heading's own width counts too, so a column of short texts does not cut its heading.
    const int nWidth = std::max(sizeHintForColumn(nColumn), m_pHeader->sectionSizeHint(nColumn));
    m_pHeader->resizeSection(nColumn, nWidth);
}

// Fills in the sender, so callers set only the code and their own fields. The header must be the
// first member of the caller's structure, as NMLISTVIEW's is, for the parent reads the whole
// structure through this pointer. That structure is on the caller's stack, so the pointer is good
// only for the length of the call.
LRESULT ListView::Notify(NMHDR& header) {
    header.hwndFrom = ToHwnd(this);
    header.idFrom = static_cast<UINT_PTR>(GetCtrlId(this));
    return SendToParent(this, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void ListView::OnSectionClicked(int nSection) {
    NMLISTVIEW notify{};
    notify.hdr.code = LVN_COLUMNCLICK;
    // No row takes part in a click on a heading. The column is the model's and not the shown
    // position, so it stays right after columns are moved.
    notify.iItem = -1;
    notify.iSubItem = nSection;
    Notify(notify.hdr);
}

}  // namespace uiqt
