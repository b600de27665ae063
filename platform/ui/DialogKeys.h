// Keys and selection the dialog needs around its list until the list's own menu carries
// them: a shortcut that sends a command, and a row picked from elsewhere.
#pragma once

#include "platform/ui/ListCtrl.h"

// While the window is active, pressing pszKey ("Ctrl+G" and the like) sends WM_COMMAND
// with nID to it, as an accelerator would. FALSE when the window or the key is unknown.
BOOL AddCommandShortcut(CWnd& window, LPCSTR pszKey, UINT nID);

// Makes nRow the list's only selected row and its current one, and scrolls it into view.
BOOL SelectOnlyRow(CListCtrl& list, int nRow);
