#include "platform/ui/qt/ListView.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QResizeEvent>

#include <algorithm>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/WindowLink.h"

namespace uiqt {

ListView::ListView(QWidget* pParent)
    : QTableView(pParent), m_pModel(new ListModel(this)), m_pHeader(new HeaderView(this)) {
    setHorizontalHeader(m_pHeader);
    setModel(m_pModel);
    // A click on a heading belongs to the list's owner, not to Qt's column selection.
    QObject::disconnect(m_pHeader, &QHeaderView::sectionPressed, this, nullptr);
    QObject::disconnect(m_pHeader, &QHeaderView::sectionEntered, this, nullptr);
    setSortingEnabled(false);
    m_pHeader->setSortIndicatorShown(false);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &ListView::OnSectionClicked);

    QHeaderView* pRows = verticalHeader();
    pRows->setVisible(false);
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &QTableView::scrollToTop);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) {
                    return;
                }
                NMLISTVIEW notify{};
                notify.hdr.code = LVN_ITEMCHANGED;
                notify.iItem = current.row();
                notify.uNewState = LVIS_FOCUSED;
                notify.uChanged = LVIF_STATE;
                Notify(notify.hdr);
            });
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // A table's Home and End stay in the row; a report list's go to its ends.
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        const int nRows = m_pModel->rowCount();
        if (nRows == 0) {
            return QModelIndex();
        }
        const int nColumn = currentIndex().isValid() ? currentIndex().column() : 0;
        return m_pModel->index(cursorAction == MoveHome ? 0 : nRows - 1, nColumn);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListView::resizeEvent(QResizeEvent* pEvent) {
    QTableView::resizeEvent(pEvent);
    const int nDelta = pEvent->size().width() - pEvent->oldSize().width();
    const int nSections = m_pHeader->count();
    if (!isVisible() || !pEvent->oldSize().isValid() || nDelta == 0 || nSections == 0) {
        return;
    }
    const int nLast = m_pHeader->logicalIndex(nSections - 1);
    const int nWidth = m_pHeader->sectionSize(nLast) + nDelta;
    m_pHeader->resizeSection(nLast, std::max(nWidth, m_pHeader->minimumSectionSize()));
}

ListView::~ListView() {
    // The list's object releases what its rows own while the rows still exist.
    SendDestroyOnce(this);
    SendDestroyOnce(m_pHeader);
}

void ListView::SetExtendedStyle(DWORD dwStyle) {
    m_dwExtendedStyle = dwStyle;
    setSelectionBehavior((dwStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                          : QAbstractItemView::SelectItems);
    setShowGrid((dwStyle & LVS_EX_GRIDLINES) != 0);
}

void ListView::SetHeadingsClickable(bool bClickable) {
    m_pHeader->setSectionsClickable(bClickable);
}

void ListView::SetFooter(const QString& strText) {
    if (strText.isEmpty()) {
        delete m_pFooter;
        m_pFooter = nullptr;
    } else {
        if (m_pFooter == nullptr) {
            m_pFooter = new QLabel(this);
            m_pFooter->setAutoFillBackground(true);
            m_pFooter->setBackgroundRole(QPalette::Window);
            m_pFooter->setContentsMargins(4, 1, 4, 1);
        }
        m_pFooter->setText(strText);
        m_pFooter->show();
    }
    updateGeometries();
}

void ListView::updateGeometries() {
    QTableView::updateGeometries();
    // The table sets its margins for its headings; the footer's room is below the rows.
    const QMargins margins = viewportMargins();
    const int nFooter = m_pFooter != nullptr ? m_pFooter->sizeHint().height() : 0;
    if (margins.bottom() != nFooter) {
        setViewportMargins(margins.left(), margins.top(), margins.right(), nFooter);
    }
    if (m_pFooter != nullptr) {
        const QRect rows = viewport()->geometry();
        m_pFooter->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), nFooter);
    }
}

void ListView::paintEvent(QPaintEvent* pEvent) {
    const int nRows = m_pModel->rowCount();
    if (nRows > 0) {
        // The owner may prepare the rows in view at once rather than cell by cell.
        const int nFirst = std::max(rowAt(0), 0);
        const int nLast = rowAt(viewport()->height() - 1);
        m_pModel->PrepareRows(nFirst, nLast < 0 ? nRows - 1 : nLast);
    }
    QTableView::paintEvent(pEvent);
}

LRESULT ListView::Notify(NMHDR& header) {
    header.hwndFrom = ToHwnd(this);
    header.idFrom = static_cast<UINT_PTR>(GetCtrlId(this));
    return SendToParent(this, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void ListView::OnSectionClicked(int nSection) {
    NMLISTVIEW notify{};
    notify.hdr.code = LVN_COLUMNCLICK;
    notify.iItem = -1;
    notify.iSubItem = nSection;
    Notify(notify.hdr);
}

}  // namespace uiqt
