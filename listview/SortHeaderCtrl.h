// The header of the sortable list: keeps the list's sort column and direction and draws
// every item it has marked owner-drawn itself (face, shortened heading, and on the sort
// column a two-colour triangle pointing up for ascending, down for descending order, its
// edges in colours that stand out from the face).
#pragma once

#include "platform/ui/Archive.h"
#include "platform/ui/HeaderCtrl.h"

class CSortHeaderCtrl : public CHeaderCtrl {
public:
    CSortHeaderCtrl();
    ~CSortHeaderCtrl() override;

    // Records the column and direction, makes that column owner-drawn for good, widens it
    // when its heading would not show whole beside the mark, and has every item drawn again.
    void SetSortMark(int nColumn, BOOL bAscending);

    void Serialize(CArchive& ar) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }

protected:
    // Widens the column to its heading's width in the header's font plus the margins and
    // the mark, when it is narrower; a wider column keeps its width.
    void FitHeadingBesideMark(int nColumn);

    int m_nSortColumn;
    BOOL m_bAscending;

    DECLARE_MESSAGE_MAP()
};
