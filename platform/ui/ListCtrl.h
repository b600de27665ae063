// CListCtrl: a report list. A list given its rows one by one (InsertItem, SetItemText) keeps
// them in the class library (ListTexts), whatever window shows them; each row carries one
// pointer-sized item data. Sorting uses a stable merge sort that stays in bounds whatever the
// comparison answers; rows that compare equal keep their order.
//
// A list made with LVS_OWNERDATA keeps nothing per row: its owner gives it a row source
// (SetRowSource) and says when the rows changed (SetItemCountEx, RedrawItems); the window
// asks the source for the texts of the rows it paints. Such a list neither takes rows nor
// sorts them; its owner orders what it gives.
#pragma once

#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/ListTexts.h"
#include "platform/ui/ListTypes.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/Wnd.h"

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // nWidth -1: the list chooses the width. Gives the new column's index, or -1.
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);

    // Gives the new row's index, or -1 when the list refuses it.
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(const LVITEM* pItem);
    BOOL SetItem(const LVITEM* pItem);
    // LVIF_TEXT copies at most cchTextMax - 1 bytes and a zero; LVIF_PARAM the item data.
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    int GetItemCount() const;
    // Owner-data lists: the rows the list shows (nullptr: none). The list keeps the pointer,
    // not the rows; the source outlives the list's window or is taken back first.
    void SetRowSource(RowSource* pSource);
    // Owner-data lists: the source's rows changed, iCount of them now; the rows shown are
    // asked for anew, the selection is cleared and, unless LVSICF_NOSCROLL, the list goes back
    // to its top.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    // Scrolls the list so that nItem is in view (bPartialOK: a part of it is enough).
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // Asks again for the texts of rows nFirst..nLast, as after the owner reordered them.
    BOOL RedrawItems(int nFirst, int nLast);

    // The first row after nItem (from the top when nItem is -1) that meets nFlags
    // (LVNI_ALL, or LVNI_SELECTED), in the order shown; -1 when there is none.
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    // LVIS_SELECTED: nItem -1 selects or clears every row. LVIS_FOCUSED set: nItem becomes
    // the current row (the focus cannot be taken from a row, only moved to another).
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL DeleteAllItems();

    // pfnCompare receives the item data of two rows and dwData.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // pfnCompare receives the positions two rows had before the sort began, and dwData.
    BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;

    // The header window of the list: its attached object, or a stand-in that is only
    // good until the next call; nullptr when the list has no window.
    CHeaderCtrl* GetHeaderCtrl();

protected:
    void PreSubclassWindow() override;

private:
    bool IsOwnerData() const;
    // The window's rows: the owner's source, or the rows kept here.
    RowSource* Source();
    BOOL Sort(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, bool bByPosition);

    CHeaderCtrl m_headerStandIn;
    ListTexts m_texts;
    RowSource* m_pSource = nullptr;
};
