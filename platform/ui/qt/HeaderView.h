// The header window of a list. Items whose format holds HDF_OWNERDRAW are drawn by the
// header object's DrawItem: the header sends WM_DRAWITEM with a device context over its
// painter to its parent, the list. A section held down by the mouse is ODS_SELECTED.
#pragma once

#include <QHeaderView>

namespace uiqt {

class HeaderView final : public QHeaderView {
    Q_OBJECT

public:
    explicit HeaderView(QWidget* pParent);
    ~HeaderView() override;

    int PressedSection() const { return m_nPressed; }

protected:
    void paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    int m_nPressed = -1;
};

}  // namespace uiqt
