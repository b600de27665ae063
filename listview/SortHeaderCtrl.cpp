#include "listview/SortHeaderCtrl.h"

#include "listview/Contrast.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kTextBufferSize = 256;
constexpr UINT kTextFlags =
    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;

// The mark's edges stand out from the face at least this much (WCAG's ratio for graphics,
// and more for the dark edge, so that the two edges stay apart). With many palettes the
// light edge is white on a near-white face and would vanish.
constexpr double kLightEdgeContrast = 3.0;
constexpr double kDarkEdgeContrast = 4.5;

// The mark unit of an item of this height: the mark lies within 2u to 4u + 2 of the item's
// right edge, a unit clear of the next heading (an owner-drawn item has no divider to keep
// them apart), and the text keeps u from the item's left edge and 5u from its right.
int MarkUnit(int nHeight) {
    return nHeight / 4;
}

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

    FitHeadingBesideMark(nColumn);
    InvalidateRect(nullptr, TRUE);
}

void CSortHeaderCtrl::FitHeadingBesideMark(int nColumn) {
    char szText[kTextBufferSize];
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = szText;
    item.cchTextMax = kTextBufferSize - 1;
    szText[0] = '\0';
    if (!GetItem(nColumn, &item)) {
        return;
    }
    RECT rcClient{0, 0, 0, 0};
    GetClientRect(&rcClient);
    const int u = MarkUnit(rcClient.bottom - rcClient.top);
    CClientDC dc(this);
    const int nNeeded = static_cast<int>(dc.GetTextExtent(szText, -1).cx) + 6 * u;
    if (item.cxy < nNeeded) {
        HDITEM width{};
        width.mask = HDI_WIDTH;
        width.cxy = nNeeded;
        SetItem(nColumn, &width);
    }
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
    const int u = MarkUnit(rcItem.bottom - rcItem.top);
    const bool bSortColumn = static_cast<int>(lpDrawItemStruct->itemID) == m_nSortColumn;
    if (bSortColumn) {
        rect.right -= 4 * u;
    }
    rect.left += u;
    rect.right -= u;

    if (rect.left < rect.right) {
        dc.DrawText(szText, -1, &rect, uFormat);
    }

    if (bSortColumn) {
        const int R = rcItem.right - u;  // the mark's own right edge, inside the item
        const int B = rcItem.bottom;
        const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
        CPen penLight(
            PS_SOLID, 1,
            ContrastingColor(GetSysColor(COLOR_BTNHIGHLIGHT), crFace, kLightEdgeContrast));
        CPen penShadow(PS_SOLID, 1,
                       ContrastingColor(GetSysColor(COLOR_BTNSHADOW), crFace, kDarkEdgeContrast));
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
