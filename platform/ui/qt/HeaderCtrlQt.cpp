// The header's items over the QHeaderView and the list's model.
#include <QHeaderView>
#include <algorithm>
#include <cstring>

#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/qt/ListModel.h"

namespace {

// Gives null when the window's widget is not a QHeaderView, which the callers below test for.
QHeaderView* HeaderOf(const CWnd* pWnd) {
    return qobject_cast<QHeaderView*>(pWnd->GetWidget());
}

uiqt::ListModel* ModelOf(QHeaderView* pHeader) {
    return pHeader == nullptr ? nullptr : qobject_cast<uiqt::ListModel*>(pHeader->model());
}

}  // namespace

// Without a header the count is -1, which sets it apart from a header with 0 columns.
int CHeaderCtrl::GetItemCount() const {
    QHeaderView* pHeader = HeaderOf(this);
    return pHeader == nullptr ? -1 : pHeader->count();
}

// Fills just the fields that the mask asks for. The width comes from the view, while format and
// text come from the model, so both must be there.
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pItem) const {
    QHeaderView* pHeader = HeaderOf(this);
    uiqt::ListModel* pModel = ModelOf(pHeader);
    if (pModel == nullptr || pItem == nullptr || nPos < 0 || nPos >= pModel->ColumnCount()) {
        return FALSE;
    }
    if (pItem->mask & HDI_WIDTH) {
        pItem->cxy = pHeader->sectionSize(nPos);
    }
    if (pItem->mask & HDI_FORMAT) {
        pItem->fmt = pModel->HeaderFormat(nPos);
    }
    if ((pItem->mask & HDI_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        const std::string& heading = pModel->Heading(nPos);
        // One byte is kept back for the terminator: with cchTextMax 8, at most 7 bytes of the
        // heading are copied.
        const size_t nCopy = std::min(heading.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, heading.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

// The mask picks what is changed, and a failed check returns before anything is touched. The index
// must be checked here, because the model's setters use it directly.
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pItem) {
    QHeaderView* pHeader = HeaderOf(this);
    uiqt::ListModel* pModel = ModelOf(pHeader);
    if (pModel == nullptr || pItem == nullptr || nPos < 0 || nPos >= pModel->ColumnCount()) {
        return FALSE;
    }
    if (pItem->mask & HDI_FORMAT) {
        pModel->SetHeaderFormat(nPos, pItem->fmt);
    }
    if ((pItem->mask & HDI_TEXT) && pItem->pszText != nullptr) {
        pModel->SetHeading(nPos, pItem->pszText);
    }
    if (pItem->mask & HDI_WIDTH) {
        // A negative width becomes 0, which leaves the column without visible width.
        pHeader->resizeSection(nPos, std::max(0, pItem->cxy));
    }
    pHeader->viewport()->update();
    return TRUE;
}
