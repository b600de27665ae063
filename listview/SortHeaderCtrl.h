// The header of the sortable list: keeps the list's sort column and direction and draws
// every item it has marked owner-drawn itself (face, shortened heading, and on the sort
// column a two-colour triangle pointing up for ascending, down for descending order).
#pragma once

#include "platform/ui/Archive.h"
#include "platform/ui/HeaderCtrl.h"

class CSortHeaderCtrl : public CHeaderCtrl {
public:
    CSortHeaderCtrl();
    ~CSortHeaderCtrl() override;

    // Records the column and direction, makes that column owner-drawn for good and has
    // every item drawn again.
    void SetSortMark(int nColumn, BOOL bAscending);

    void Serialize(CArchive& ar) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }

protected:
    int m_nSortColumn;
    BOOL m_bAscending;

    DECLARE_MESSAGE_MAP()
};
