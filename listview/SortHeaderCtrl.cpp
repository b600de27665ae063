#include "listview/SortHeaderCtrl.h"

#include "platform/ui/Dc.h"

namespace {

constexpr int kTextBufferSize = 256;
constexpr UINT kTextFlags =
    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;

}  // namespace

BEGIN_MESSAGE_MAP(CSortHeaderCtrl, CHeaderCtrl)
END_MESSAGE_MAP()

CSortHeaderCtrl::CSortHeaderCtrl() : m_nSortColumn(-1), m_bAscending(TRUE) {}

CSortHeaderCtrl::~CSortHeaderCtrl() = default;

void CSortHeaderCtrl::SetSortMark(int nColumn, BOOL bAscending) {
    m_nSortColumn = nColumn;
    m_bAscending = bAscending;

    HDITEM item{};
    item.mask = HDI_FORMAT;
    GetItem(nColumn, &item);
    item.fmt |= HDF_OWNERDRAW;
    SetItem(nColumn, &item);

    InvalidateRect(nullptr, TRUE);
}

void CSortHeaderCtrl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        const int nCount = GetItemCount();
        ar << static_cast<int32_t>(nCount);
        for (int i = 0; i < nCount; ++i) {
            HDITEM item{};
            item.mask = HDI_WIDTH;
            GetItem(i, &item);
            ar << static_cast<int32_t>(item.cxy);
        }
        return;
    }
    int32_t nCount = 0;
    ar >> nCount;
    if (nCount != GetItemCount()) {
        return;
    }
    for (int i = 0; i < nCount; ++i) {
        int32_t nWidth = 0;
        ar >> nWidth;
        if (ar.HasFailed()) {
            return;
        }
        HDITEM item{};
        item.mask = HDI_WIDTH;
        item.cxy = nWidth;
        SetItem(i, &item);
    }
}

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    const int nSavedDC = dc.SaveDC();

    RECT rect;
    CopyRect(&rect, &lpDrawItemStruct->rcItem);

    CRgn region;
    region.CreateRectRgnIndirect(&rect);
    dc.SelectObject(&region);
    region.DeleteObject();

    CBrush brush(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(&rect, &brush);

    char szText[kTextBufferSize];
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = szText;
    item.cchTextMax = kTextBufferSize - 1;
    szText[0] = '\0';
    GetItem(static_cast<int>(lpDrawItemStruct->itemID), &item);

    UINT uFormat = kTextFlags;
    if (item.fmt & HDF_CENTER) {
        uFormat |= DT_CENTER;
    } else if (item.fmt & HDF_RIGHT) {
        uFormat |= DT_RIGHT;
    }

    if (lpDrawItemStruct->itemState == ODS_SELECTED) {
        rect.left += 1;
        rect.top += 2;
        rect.right += 1;
    }

    const RECT& rcItem = lpDrawItemStruct->rcItem;
    const int u = (rcItem.bottom - rcItem.top) / 4;
    const bool bSortColumn = static_cast<int>(lpDrawItemStruct->itemID) == m_nSortColumn;
    if (bSortColumn) {
        rect.right -= 3 * u;
    }
    rect.left += u;
    rect.right -= u;

    if (rect.left < rect.right) {
        dc.DrawText(szText, -1, &rect, uFormat);
    }

    if (bSortColumn) {
        const int R = rcItem.right;
        const int B = rcItem.bottom;
        CPen penLight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen penShadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen* pOldPen = dc.SelectObject(&penLight);
        if (m_bAscending) {
            dc.MoveTo(R - 2 * u, u);
            dc.LineTo(R - u, B - u - 1);
            dc.LineTo(R - 3 * u - 2, B - u - 1);
            dc.SelectObject(&penShadow);
            dc.MoveTo(R - 3 * u - 1, B - u - 1);
            dc.LineTo(R - 2 * u, u - 1);
        } else {
            dc.MoveTo(R - u - 1, u);
            dc.LineTo(R - 2 * u - 1, B - u);
            dc.SelectObject(&penShadow);
            dc.MoveTo(R - 2 * u - 2, B - u);
            dc.LineTo(R - 3 * u - 1, u);
            dc.LineTo(R - u - 1, u);
        }
        dc.SelectObject(pOldPen);
        penShadow.DeleteObject();
        penLight.DeleteObject();
    }

    dc.RestoreDC(nSavedDC);
    dc.Detach();
    brush.DeleteObject();
}
