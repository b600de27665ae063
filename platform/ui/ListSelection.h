// A row of the list picked from elsewhere (the chart), as a click on it would pick it.
#pragma once

#include "platform/ui/ListCtrl.h"

// Makes nRow the list's only selected row and its current one, and scrolls it into view.
BOOL SelectOnlyRow(CListCtrl& list, int nRow);
