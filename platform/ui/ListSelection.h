// Rows of the list picked from elsewhere (the chart, the list's owner after it reordered
// its rows), as clicks on them would pick them, and the selection read back as runs.
#pragma once

#include <utility>
#include <vector>

#include "platform/ui/ListCtrl.h"

// Makes nRow the list's only selected row and its current one, and scrolls it into view.
BOOL SelectOnlyRow(CListCtrl& list, int nRow);

// The selected rows as runs of first and last row, ascending and apart from each other.
std::vector<std::pair<int, int>> GetSelectedRowRuns(const CListCtrl& list);

// Selects exactly the rows of runs (first and last row each, in any order) and makes
// nCurrent the current row (none: -1), without scrolling.
BOOL SelectRowRuns(CListCtrl& list, const std::vector<std::pair<int, int>>& runs, int nCurrent);

// The current row (where the keys act), or -1.
int GetCurrentRow(const CListCtrl& list);
