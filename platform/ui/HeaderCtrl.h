// CHeaderCtrl: the column headings of a list. Items carry a format, a text and a width;
// an item whose format holds HDF_OWNERDRAW is drawn by DrawItem of the attached object
// (the header's WM_DRAWITEM goes to its parent, which hands it back here).
#pragma once

#include "platform/ui/ListTypes.h"
#include "platform/ui/Wnd.h"

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const;
    // HDI_TEXT copies at most cchTextMax - 1 bytes and a zero into pszText.
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);

    // Draws one owner-drawn item; does nothing unless a derived class draws.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
