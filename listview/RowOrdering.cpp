// Ordering of the rows by a clicked column: the direction rule, the comparison of two
// rows' texts by the class of the first one, and the text functions of each class.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "listview/RecordOrder.h"
#include "listview/RowKeys.h"
#include "listview/SortListCtrl.h"
#include "platform/os/Strings.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/ListSelection.h"

void CSortListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const int nColumn = pNMListView->iSubItem;
    const BOOL bAscending = nColumn != m_nSortColumn ? TRUE : (m_bAscending ? FALSE : TRUE);
    m_bSortFoundNoMemory = false;
    if (!SortByColumn(nColumn, bAscending) && m_bSortFoundNoMemory &&
        !m_strSortNoMemory.IsEmpty()) {
        CString strText;
        strText.Format(m_strSortNoMemory,
                       nColumn >= 0 && static_cast<size_t>(nColumn) < m_headings.size()
                           ? m_headings[nColumn].c_str()
                           : "");
        MessageBox(strText, nullptr, MB_OK | MB_ICONERROR);
    }
    *pResult = 0;
}

BOOL CSortListCtrl::SortByColumn(int nColumn, BOOL bAscending) {
    if (GetStyle() & LVS_OWNERDATA) {
        return SortRecords(nColumn, bAscending);
    }
    m_bAscending = bAscending;
    m_nSortColumn = nColumn;
    m_wndHeader.SetSortMark(nColumn, bAscending);
    return SortByKeys();
}

BOOL CSortListCtrl::SortByKeys() {
    RowKeys keys;
    const int nCount = GetItemCount();
    std::vector<const RowTexts*> rows(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        rows[i] = reinterpret_cast<const RowTexts*>(GetItemData(i));
    }
    keys.Build(rows, m_nSortColumn, m_nColumns, m_bAscending);
    return SortItemsEx(&RowKeys::CompareByPosition, reinterpret_cast<DWORD_PTR>(&keys));
}

std::optional<CSortListCtrl::SelectionSnapshot> CSortListCtrl::SortAside(
    std::vector<uint32_t>& order, int nColumn, BOOL bAscending) {
    RecordSort sort;
    RecordSort::Result result = RecordSort::Result::Unchanged;
    if (m_pTable) {
        // The table and the order are only read meanwhile; the rows keep painting from them.
        const LogTable& table = *m_pTable;
        const WorkEnd end = RunBackgroundWork(*this, m_strSortWork, [&](WorkProgress& progress) {
            result = sort.Run(table, nColumn, bAscending != FALSE, order, &progress);
        });
        if (end != WorkEnd::Done) {
            return std::nullopt;
        }
    }
    if (result == RecordSort::Result::NoMemory || result == RecordSort::Result::Cancelled) {
        m_bSortFoundNoMemory = result == RecordSort::Result::NoMemory;
        return std::nullopt;
    }
    // Put in place in one step, after the user's selection was taken from the former order.
    const SelectionSnapshot selection = TakeSelection();
    if (result == RecordSort::Result::Sorted) {
        sort.Apply(order);
    }
    m_nCacheCount = 0;
    return selection;
}

BOOL CSortListCtrl::SortRecords(int nColumn, BOOL bAscending) {
    const std::optional<SelectionSnapshot> selection = SortAside(m_order, nColumn, bAscending);
    if (!selection) {
        return FALSE;
    }
    m_bAscending = bAscending;
    m_nSortColumn = nColumn;
    m_wndHeader.SetSortMark(nColumn, bAscending);
    m_bSortedSinceFilter = true;
    RedrawItems(0, static_cast<int>(m_order.size()) - 1);
    RestoreSelection(*selection);
    return TRUE;
}

BOOL CSortListCtrl::ShowMarkedOnly(BOOL bOn) {
    if (!m_pTable || (bOn != FALSE) == m_bMarkedOnly) {
        return FALSE;
    }
    if (bOn) {
        std::vector<uint32_t> marked;
        try {
            for (uint32_t nRecord : m_order) {
                if (m_pTable->Mark(nRecord)) {
                    marked.push_back(nRecord);
                }
            }
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        const SelectionSnapshot selection = TakeSelection();
        m_allOrder.swap(m_order);
        m_order.swap(marked);
        m_bMarkedOnly = true;
        m_bSortedSinceFilter = false;
        ShowOrder(selection);
        return TRUE;
    }
    // Sorts made meanwhile sorted what was shown: the whole order follows the last of them,
    // as a click on the whole list would have ordered it.
    const std::optional<SelectionSnapshot> selection =
        m_bSortedSinceFilter ? SortAside(m_allOrder, m_nSortColumn, m_bAscending) : TakeSelection();
    if (!selection) {
        return FALSE;
    }
    m_order.swap(m_allOrder);
    m_allOrder = {};
    m_bMarkedOnly = false;
    ShowOrder(*selection);
    return TRUE;
}

void CSortListCtrl::ShowOrder(const SelectionSnapshot& selection) {
    m_nCacheCount = 0;
    SetItemCountEx(static_cast<int>(m_order.size()), LVSICF_NOSCROLL);
    RestoreSelection(selection);
    const int nCurrent = GetCurrentRow(*this);
    if (nCurrent >= 0) {
        EnsureVisible(nCurrent, FALSE);
    }
}

CSortListCtrl::SelectionSnapshot CSortListCtrl::TakeSelection() const {
    SelectionSnapshot snapshot;
    snapshot.nCurrent = RecordOfRow(GetCurrentRow(*this));
    const auto runs = GetSelectedRowRuns(*this);
    size_t nSelected = 0;
    for (const auto& [nFirst, nLast] : runs) {
        nSelected += static_cast<size_t>(nLast - nFirst) + 1;
    }
    snapshot.bAll = !m_order.empty() && nSelected == m_order.size();
    if (!snapshot.bAll) {
        try {
            snapshot.records.reserve(nSelected);
            for (const auto& [nFirst, nLast] : runs) {
                for (int nRow = nFirst; nRow <= nLast; ++nRow) {
                    snapshot.records.push_back(m_order[nRow]);
                }
            }
        } catch (const std::bad_alloc&) {
            snapshot.records.clear();  // the selection is then cleared
        }
    }
    return snapshot;
}

void CSortListCtrl::RestoreSelection(const SelectionSnapshot& selection) {
    std::vector<std::pair<int, int>> runs;
    int nCurrentRow = -1;
    if (selection.bAll && !m_order.empty()) {
        runs.emplace_back(0, static_cast<int>(m_order.size()) - 1);
    }
    // One look through the order finds every record's new row: mark the records, then collect.
    try {
        std::vector<bool> wanted;
        if (!selection.records.empty()) {
            wanted.resize(m_pTable ? m_pTable->Count() : 0);
            for (uint32_t nRecord : selection.records) {
                if (nRecord < wanted.size()) {
                    wanted[nRecord] = true;
                }
            }
        }
        for (size_t nRow = 0; nRow < m_order.size(); ++nRow) {
            const uint32_t nRecord = m_order[nRow];
            if (nRecord == selection.nCurrent) {
                nCurrentRow = static_cast<int>(nRow);
            }
            if (!wanted.empty() && wanted[nRecord]) {
                const int n = static_cast<int>(nRow);
                if (!runs.empty() && runs.back().second + 1 == n) {
                    runs.back().second = n;
                } else {
                    runs.emplace_back(n, n);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        runs.clear();
    }
    SelectRowRuns(*this, runs, nCurrentRow);
}

int CSortListCtrl::CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    const auto* pList = reinterpret_cast<const CSortListCtrl*>(lParamSort);
    const auto* pRow1 = reinterpret_cast<const RowTexts*>(lParam1);
    const auto* pRow2 = reinterpret_cast<const RowTexts*>(lParam2);
    const int c = pList->m_nSortColumn;
    // A row without texts (or a column the rows do not have) gives nothing to compare.
    if (pRow1 == nullptr || pRow2 == nullptr || c < 0 || c >= pList->m_nColumns) {
        return 0;
    }
    const LPCSTR s1 = pRow1->ppszTexts[c];
    const LPCSTR s2 = pRow2->ppszTexts[c];
    const BOOL bAscending = pList->m_bAscending;
    if (IsNumberText(s1)) {
        return bAscending ? CompareNumberTexts(s1, s2) : CompareNumberTexts(s2, s1);
    }
    if (IsDateText(s1)) {
        return bAscending ? CompareDateTexts(s1, s2) : CompareDateTexts(s2, s1);
    }
    // Values ("%10.2f") and negative log times; NaN goes after every number ascending and,
    // with the operands swapped, before them descending.
    if (IsDecimalText(s1)) {
        return bAscending ? CompareDecimalTexts(s1, s2) : CompareDecimalTexts(s2, s1);
    }
    return bAscending ? lstrcmpA(s1, s2) : lstrcmpA(s2, s1);
}

BOOL CSortListCtrl::IsNumberText(LPCSTR pszText) {
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (!IsDigit(*p)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CSortListCtrl::IsDateText(LPCSTR pszText) {
    if (std::strlen(pszText) != 10) {
        return FALSE;
    }
    static constexpr int kDigitPositions[] = {0, 1, 3, 4, 6, 7, 8, 9};
    for (int i : kDigitPositions) {
        if (!IsDigit(pszText[i])) {
            return FALSE;
        }
    }
    return pszText[2] == '/' && pszText[5] == '/';
}

int CSortListCtrl::CompareNumberTexts(LPCSTR pszA, LPCSTR pszB) {
    return Sign(std::atoi(pszA), std::atoi(pszB));
}

int CSortListCtrl::CompareDateTexts(LPCSTR pszA, LPCSTR pszB) {
    const DateFields a = DateFieldsOf(pszA);
    const DateFields b = DateFieldsOf(pszB);
    if (a.nYear != b.nYear) {
        return Sign(a.nYear, b.nYear);
    }
    if (a.nMonth != b.nMonth) {
        return Sign(a.nMonth, b.nMonth);
    }
    return Sign(a.nDay, b.nDay);
}

BOOL CSortListCtrl::IsDecimalText(LPCSTR pszText) {
    return IsDecimalForm(pszText) ? TRUE : FALSE;
}

int CSortListCtrl::CompareDecimalTexts(LPCSTR pszA, LPCSTR pszB) {
    return CompareDecimalValues(ReadDecimalText(pszA).dValue, ReadDecimalText(pszB).dValue);
}
