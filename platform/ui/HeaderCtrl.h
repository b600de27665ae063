// CHeaderCtrl: the column headings of a list. Items carry a format, a text and a width;
// an item whose format holds HDF_OWNERDRAW is drawn by DrawItem of the attached object
// (the header's WM_DRAWITEM goes to its parent, which hands it back here).
#pragma once

#include "platform/ui/Wnd.h"

inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;

inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_OWNERDRAW = 0x8000;

struct HDITEM {
    UINT mask;
    int cxy;
    LPSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using LPHDITEM = HDITEM*;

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
