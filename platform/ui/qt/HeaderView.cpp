/*
 * Draws the column headings of a list and passes the owner-drawn ones to the parent window as
 * WM_DRAWITEM. The mouse handlers keep the pressed section in m_nPressed and ask for a repaint;
 * paintSection then reads that index to report the selected state.
 */
#include "platform/ui/qt/HeaderView.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/ListTypes.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/PainterSurface.h"
#include "platform/ui/qt/WidgetHandles.h"

namespace uiqt {

HeaderView::HeaderView(QWidget* pParent) : QHeaderView(Qt::Horizontal, pParent) {
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep the widths they are given, however narrow.
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
}

// Runs before the base destructor, so the object is still a QHeaderView during the call.
HeaderView::~HeaderView() {
    SendDestroyOnce(this);
}

void HeaderView::paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const {
    auto* pModel = qobject_cast<ListModel*>(model());
    if (pModel == nullptr || nLogicalIndex < 0 || nLogicalIndex >= pModel->ColumnCount() ||
        !(pModel->HeaderFormat(nLogicalIndex) & HDF_OWNERDRAW)) {
        QHeaderView::paintSection(pPainter, rect, nLogicalIndex);
        return;
    }
    pPainter->save();
    pPainter->setFont(font());
    pPainter->setPen(palette().color(QPalette::ButtonText));
    // The surface, its device context and the item are locals of this call, so whoever handles the
    // message must not keep them.
    PainterSurface surface(pPainter);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_HEADER;
    item.CtlID = static_cast<UINT>(GetCtrlId(this));
    item.itemID = static_cast<UINT>(nLogicalIndex);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = nLogicalIndex == m_nPressed ? ODS_SELECTED : 0;
    item.hwndItem = ToHwnd(const_cast<HeaderView*>(this));
    item.hDC = surface.GetHdc();
    // QRect::right() is left + width - 1, but a RECT's right edge is exclusive. A section at 10
    // with width 50 needs 60, not 59, hence the sums.
    item.rcItem =
        RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    SendToParent(const_cast<HeaderView*>(this), WM_DRAWITEM, item.CtlID,
                 reinterpret_cast<LPARAM>(&item));
    pPainter->restore();
}

void HeaderView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton && sectionsClickable()) {
        // Beyond the last section logicalIndexAt gives -1, the same value as nothing pressed.
        m_nPressed = logicalIndexAt(pEvent->position().toPoint());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(pEvent);
}

void HeaderView::mouseReleaseEvent(QMouseEvent* pEvent) {
    // The release of whichever button clears the pressed section.
    if (m_nPressed >= 0) {
        m_nPressed = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(pEvent);
}

}  // namespace uiqt
