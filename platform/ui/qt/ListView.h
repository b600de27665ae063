// The window of a report list: a QTableView over our ListModel, with our HeaderView as
// its column headings. Rows have one fixed height; a click on a heading is sent to the
// parent as LVN_COLUMNCLICK, and Qt's own sort indicator and column selection stay off.
// Keys move as in a report list: Home and End to the first and last row, Page Up and
// Page Down by a page; emptying the list scrolls it back to the top. Once shown, the last
// column takes what the list gains or loses in width, so a maximised window has no blank
// band, and its first layout keeps the widths it was given.
#pragma once

#include <QLabel>
#include <QTableView>

#include "platform/os/Types.h"
#include "platform/ui/Messages.h"

namespace uiqt {

class HeaderView;
class ListModel;

class ListView final : public QTableView {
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
    // A line under the rows; empty: none.
    void SetFooter(const QString& strText);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void updateGeometries() override;

private:
    void OnSectionClicked(int nSection);
    LRESULT Notify(NMHDR& header);

    ListModel* m_pModel;
    HeaderView* m_pHeader;
    DWORD m_dwExtendedStyle = 0;
    QLabel* m_pFooter = nullptr;
};

}  // namespace uiqt
