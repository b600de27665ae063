// The window of a report list: an item view of our own over ListModel, with our HeaderView
// as its column headings. Every row has one height, so rows are placed, hit and scrolled by
// arithmetic and the view keeps nothing per row: a list of fifty million rows costs the view
// what a list of ten does. The vertical scroll bar counts rows, as the pixels of so many rows
// would not fit in an int; the horizontal one counts pixels, and the headings follow it.
// Selection is Qt's, kept per range of rows, so every row selected is one range.
//
// A click on a heading is sent to the parent as LVN_COLUMNCLICK, and Qt's own sort indicator
// stays off; the current row's change is sent as LVN_ITEMCHANGED. Keys move as in a report
// list: Home and End to the first and last row, Page Up and Page Down by the rows in view,
// Shift extending the selection; Tab leaves the list. Emptying the list scrolls it back to
// the top. Once shown, the last column takes what the list gains or loses in width, so a
// maximised window has no blank band, and its first layout keeps the widths it was given.
#pragma once

#include <QAbstractItemView>
#include <QLabel>
#include <vector>

#include "platform/os/Types.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/qt/HeaderView.h"

namespace uiqt {

class ListModel;
class FooterLine;

class ListView final : public QAbstractItemView {
    Q_OBJECT

public:
    explicit ListView(QWidget* pParent = nullptr);
    ~ListView() override;

    ListModel* Model() const { return m_pModel; }
    HeaderView* Header() const { return m_pHeader; }

    void SetExtendedStyle(DWORD dwStyle);
    DWORD ExtendedStyle() const { return m_dwExtendedStyle; }
    // Whether a click on a heading is reported (the list lacks LVS_NOSORTHEADER).
    void SetHeadingsClickable(bool bClickable);
    // A line under the rows, shown while it has a text or a legend. A text too long for the
    // line is cut at its end with an ellipsis, and the whole text is the line's tooltip.
    void SetFooter(const QString& strText);
    struct LegendItem {
        RowShade shade;
        QString strText;
    };
    // Swatches of the rows' shades with their words, at the line's right end; none: no legend.
    void SetFooterLegend(std::vector<LegendItem> items);
    // Grey text in the middle of the rows' room while the list has no rows; empty: none.
    void SetEmptyHint(const QString& strText);
    const QString& EmptyHint() const { return m_strEmptyHint; }

    // The height of every row, from the view's font.
    int RowHeight() const { return m_nRowHeight; }

    void setModel(QAbstractItemModel* pModel) override;
    void setSelectionModel(QItemSelectionModel* pSelectionModel) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The widest of the heading and the cells of the rows around those in view (as many as
    // the header's resize precision), not of every row.
    int sizeHintForColumn(int nColumn) const override;
    void reset() override;
    // No type-ahead: finding a typed text would read the rows one by one, millions of them
    // with the window frozen, and the program finds texts with its own search (Ctrl+F).
    void keyboardSearch(const QString& search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void initViewItemOption(QStyleOptionViewItem* pOption) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int nStart, int nEnd) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    QSize viewportSizeHint() const override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    // A row's tooltip is the source's word on why it stands out.
    bool viewportEvent(QEvent* pEvent) override;

private:
    int RowCount() const;
    // The row at the scroll bar's value: the top row, but on the last page, whose rows stand
    // at the viewport's foot as in a table, the first row shown whole.
    int TopRow() const;
    // Rows wholly in view, at least one.
    int PageRows() const;
    // How far the last page's rows stand below the places their row numbers give them.
    int EndShift() const;
    // Where the viewport's top lies in the rows, in pixels from the first row's top.
    qint64 PixelTop() const;
    // The first and last rows the viewport shows any of; none: last < first.
    int FirstRowInView() const;
    int LastRowInView() const;
    bool ShowsGrid() const;
    // The viewport y of a row's top and back: exact within a billion pixels of the view; a
    // row further off stands beyond them and is remembered, so that a selection stretched
    // from its rectangle (Shift+End over a hundred million rows) still reaches it.
    int RowY(int nRow) const;
    int RowAtY(int nY) const;
    // The viewport rectangle of rows nFirst..nLast over the whole width, within the viewport.
    QRect RowsRect(int nFirst, int nLast) const;
    void DrawCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  RowShade shade) const;
    void DrawEmptyHint(QPainter& painter) const;
    // Makes the line under the rows, or takes it away, as its text and legend ask.
    void UpdateFooter();
    void OnColumnsChanged();
    void ResizeColumnToContents(int nColumn);
    void OnSectionClicked(int nSection);
    LRESULT Notify(NMHDR& header);

    ListModel* m_pModel;
    HeaderView* m_pHeader;
    DWORD m_dwExtendedStyle = 0;
    FooterLine* m_pFooter = nullptr;
    QString m_strFooter;
    std::vector<LegendItem> m_legend;
    QString m_strEmptyHint;
    int m_nRowHeight = 1;
    bool m_bInGeometries = false;
    qint64 m_nPixelTop = 0;  // PixelTop() as the viewport shows it
    // A click scrolls its row into view a moment later, unless the list scrolled meanwhile.
    bool m_bScrolledSincePress = false;
    bool m_bInTimer = false;
    mutable int m_nFarAbove = -1;
    mutable int m_nFarBelow = -1;
    std::vector<QMetaObject::Connection> m_modelConnections;
    QMetaObject::Connection m_currentConnection;
};

}  // namespace uiqt
