// Ordering of the rows by a clicked column: the direction rule, the comparison of two
// rows' texts by the class of the first one, and the text functions of each class.
#include <cstdlib>
#include <cstring>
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
    if (!SortByColumn(nColumn, bAscending) && m_bSortFoundNoMemory) {
        TellSortFoundNoMemory(nColumn);
    }
    *pResult = 0;
}

void CSortListCtrl::TellSortFoundNoMemory(int nColumn) {
    if (m_strSortNoMemory.IsEmpty()) {
        return;
    }
    CString strText;
    strText.Format(m_strSortNoMemory,
                   nColumn >= 0 && static_cast<size_t>(nColumn) < m_headings.size()
                       ? m_headings[nColumn].c_str()
                       : "");
    MessageBox(strText, nullptr, MB_OK | MB_ICONERROR);
}

BOOL CSortListCtrl::SortAsBefore() {
    const int nColumn = m_rows.KeptSortColumn();
    if ((GetStyle() & LVS_OWNERDATA) == 0 || nColumn < 0 || !m_rows.Table()) {
        return TRUE;
    }
    m_bSortFoundNoMemory = false;
    if (SortRecords(nColumn, m_rows.IsKeptAscending() ? TRUE : FALSE)) {
        return TRUE;
    }
    // The rows stay in file order, and the mark says so: the next click starts afresh.
    m_rows.ForgetKeptSort();
    if (m_bSortFoundNoMemory) {
        TellSortFoundNoMemory(nColumn);
    }
    return FALSE;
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

bool CSortListCtrl::RunSortJob(LogRows::SortJob& job) {
    // The rows and their order are only read meanwhile; the window keeps painting from them.
    const WorkEnd end = RunBackgroundWork(
        *this, m_strSortWork, [&](WorkProgress& progress) { m_rows.RunSort(job, &progress); });
    if (end != WorkEnd::Done) {
        return false;
    }
    if (job.result == RecordSort::Result::NoMemory || job.result == RecordSort::Result::Cancelled) {
        m_bSortFoundNoMemory = job.result == RecordSort::Result::NoMemory;
        return false;
    }
    return true;
}

BOOL CSortListCtrl::SortRecords(int nColumn, BOOL bAscending) {
    LogRows::SortJob job;
    if (!m_rows.Table()) {
        return FALSE;
    }
    if (!m_rows.BeginSort(job, nColumn, bAscending != FALSE)) {
        m_bSortFoundNoMemory = job.result == RecordSort::Result::NoMemory;
        return FALSE;
    }
    if (!RunSortJob(job)) {
        return FALSE;
    }
    // Put in place in one step, after the user's selection was taken from the former order.
    const LogRows::Selection selection = TakeSelection();
    m_rows.FinishSort(job);
    m_bAscending = bAscending;
    m_nSortColumn = nColumn;
    m_wndHeader.SetSortMark(nColumn, bAscending);
    RedrawItems(0, m_rows.RowCount() - 1);
    RestoreSelection(selection);
    return TRUE;
}

BOOL CSortListCtrl::ShowMarkedOnly(BOOL bOn) {
    return ShowOnly(false, bOn);
}

BOOL CSortListCtrl::ShowProblemsOnly(BOOL bOn) {
    return ShowOnly(true, bOn);
}

BOOL CSortListCtrl::ShowOnly(bool bProblems, BOOL bOn) {
    const bool bIsOn = bProblems ? m_rows.IsProblemsOnly() : m_rows.IsMarkedOnly();
    if (!m_rows.Table() || (bOn != FALSE) == bIsOn) {
        return FALSE;
    }
    if (!bOn) {
        return ShowAllRows();
    }
    // One filter at a time: the other one ends first, as its own toggle would end it.
    if ((m_rows.IsMarkedOnly() || m_rows.IsProblemsOnly()) && !ShowAllRows()) {
        return FALSE;
    }
    const LogRows::Selection selection = TakeSelection();
    if (!(bProblems ? m_rows.ShowProblemsOnly() : m_rows.ShowMarkedOnly())) {
        return FALSE;
    }
    ShowOrder(selection);
    return TRUE;
}

BOOL CSortListCtrl::ShowAllRows() {
    // Sorts made meanwhile sorted what was shown: the whole order follows the last of them,
    // as a click on the whole list would have ordered it.
    LogRows::SortJob job;
    const bool bSort = m_rows.SortedSinceFilter();
    if (bSort &&
        (!m_rows.BeginSort(job, m_nSortColumn, m_bAscending != FALSE, true) || !RunSortJob(job))) {
        return FALSE;
    }
    const LogRows::Selection selection = TakeSelection();
    if (bSort) {
        m_rows.FinishSort(job);
    }
    m_rows.ShowAll();
    ShowOrder(selection);
    return TRUE;
}

BOOL CSortListCtrl::SetProblems(std::shared_ptr<const LogProblems> pProblems) {
    if (!m_rows.SetProblems(std::move(pProblems))) {
        return FALSE;
    }
    // The shades of the rows in view follow at once.
    if (m_rows.RowCount() > 0) {
        RedrawItems(0, m_rows.RowCount() - 1);
    }
    return TRUE;
}

void CSortListCtrl::ShowOrder(const LogRows::Selection& selection) {
    SetItemCountEx(m_rows.RowCount(), LVSICF_NOSCROLL);
    RestoreSelection(selection);
    const int nCurrent = GetCurrentRow(*this);
    if (nCurrent >= 0) {
        EnsureVisible(nCurrent, FALSE);
    }
}

LogRows::Selection CSortListCtrl::TakeSelection() const {
    return m_rows.SelectionOf(GetSelectedRowRuns(*this), GetCurrentRow(*this));
}

void CSortListCtrl::RestoreSelection(const LogRows::Selection& selection) {
    const auto [runs, nCurrentRow] = m_rows.RowsOf(selection);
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
