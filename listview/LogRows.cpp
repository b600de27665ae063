/*
 * Maps the rows of a log's list to records of a shared table and back, and makes the texts to
 * paint. m_order holds the records of the shown rows; a filter sets the full order aside in
 * m_allOrder until ShowAll swaps it back. Either order may be a flag with an empty array, meaning
 * file order, which SpellOut turns into a real array before a sort. Between BeginSort and
 * FinishSort the order being sorted must stay as it is, because RunSort reads it without a lock.
 * Whatever moves rows to other records also drops the prepared texts, which are kept by row
 * number.
 */
#include "listview/LogRows.h"

#include <algorithm>
#include <new>

#include "platform/os/Memory.h"

namespace {

// Spells out the file order of n records as an array, unless order already is one; false,
// with nothing changed, when there is no memory for it.
bool SpellOut(std::vector<uint32_t>& order, bool& bFileOrder, size_t n) {
    if (!bFileOrder) {
        return true;
    }
    std::vector<uint32_t> spelt;
    try {
        // A year of samples has tens of millions of rows: their first touch costs less on
        // huge pages.
        spelt.reserve(n);
        // The advice has to come between reserve and resize: resize writes zeros, the first touch
        // of the pages, and after the reserve it stays in the same block.
        os::AdviseHugePages(spelt.data(), n * sizeof(uint32_t));
        spelt.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        spelt[i] = static_cast<uint32_t>(i);
    }
    // Only here, past the last step that can throw, is the caller's order replaced, and the flag
    // with it.
    order = std::move(spelt);
    bFileOrder = false;
    return true;
}

}  // namespace

LogRows::LogRows() = default;

LogRows::~LogRows() = default;

void LogRows::SetTable(std::shared_ptr<const LogTable> pTable) {
    ForgetTexts();
    // The single row's texts are kept by record number, and the new table has records with the
    // same numbers, so this must be reset along with the prepared rows.
    m_nOneRecord = UINT32_MAX;
    m_order = {};
    m_allOrder = {};
    m_bFileOrder = true;
    m_bAllFileOrder = true;
    m_bMarkedOnly = false;
    m_bProblemsOnly = false;
    m_pProblems.reset();
    m_bSortedSinceFilter = false;
    // The new rows are in no sort yet, and the mark must not say otherwise; what the user
    // chose stays for the sort that puts them in it.
    if (m_nSortColumn >= 0) {
        // Done only when a sort is in force, so a second table set before any sort keeps the
        // choice: sorted by column 3 descending, then two tables in a row, still leaves 3 and
        // descending kept.
        m_nKeptColumn = m_nSortColumn;
        m_bKeptAscending = m_bAscending;
    }
    m_nSortColumn = -1;
    m_bAscending = true;
    m_pTable = std::move(pTable);
    m_nRows = m_pTable ? m_pTable->Count() : 0;
}

uint32_t LogRows::RecordOfRow(int nRow) const {
    // The sign is tested first, since a negative row cast to size_t would become a huge number.
    // UINT32_MAX serves as "no record" in the callers below.
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_nRows) {
        return UINT32_MAX;
    }
    return m_bFileOrder ? static_cast<uint32_t>(nRow) : m_order[nRow];
}

int LogRows::RowOfRecord(uint32_t nRecord) const {
    if (m_bFileOrder) {
        return nRecord < m_nRows ? static_cast<int>(nRecord) : -1;
    }
    // A spelt order has no reverse index, so this is a search through the shown rows, and a record
    // hidden by a filter is not found.
    const auto it = std::find(m_order.begin(), m_order.end(), nRecord);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

int LogRows::RowOfTime(int32_t nTime) const {
    if (!m_pTable) {
        return -1;
    }
    // The first in file order: a log that is out of order may hold a time twice.
    for (uint32_t nRecord = 0; nRecord < m_pTable->Count(); ++nRecord) {
        if (m_pTable->Time(nRecord) == nTime) {
            // The first match decides: when a filter hides that record the answer is -1, and later
            // records with the same time are not tried.
            return RowOfRecord(nRecord);
        }
    }
    return -1;
}

void LogRows::PrepareRows(int nFirst, int nLast) {
    nFirst = std::max(nFirst, 0);
    // With no rows this makes nLast -1, so the range is empty and the test below ends the call.
    nLast = std::min(nLast, RowCount() - 1);
    if (!m_pTable || nFirst > nLast) {
        m_nCacheCount = 0;
        return;
    }
    // A screenful of rows: more is a hint that cannot be meant for painting.
    const int nCount = std::min(nLast - nFirst + 1, 4096);
    // The same range again costs nothing. This holds only because SetTable, sorts and filters set
    // the count to 0 when rows change their records.
    if (nFirst == m_nCacheFirst && nCount == m_nCacheCount) {
        return;
    }
    if (nCount > m_nCacheSize) {
        try {
            // The old buffer is replaced only once the new one exists, so m_nCacheSize stays true
            // to m_pCache when memory runs out. The buffer grows but is not shrunk here.
            m_pCache = std::make_unique<LogRowTexts[]>(static_cast<size_t>(nCount));
            m_nCacheSize = nCount;
        } catch (const std::bad_alloc&) {
            m_nCacheCount = 0;  // rows are then made one at a time
            return;
        }
    }
    for (int i = 0; i < nCount; ++i) {
        m_pTable->FormatRow(RecordOfRow(nFirst + i), m_pCache[i]);
    }
    m_nCacheFirst = nFirst;
    m_nCacheCount = nCount;
}

std::string_view LogRows::CellText(int nRow, int nColumn) {
    const uint32_t nRecord = RecordOfRow(nRow);
    if (!m_pTable || nRecord == UINT32_MAX || nColumn < 0 || nColumn >= kLogColumnCount) {
        return {};
    }
    // With rows 100 to 129 prepared, row 129 is slot 29 and row 130 falls through to the single
    // row. A count of 0 lets no row in, which is why forgetting the texts needs no more than that.
    if (nRow >= m_nCacheFirst && nRow < m_nCacheFirst + m_nCacheCount) {
        return m_pCache[nRow - m_nCacheFirst].szTexts[nColumn];
    }
    // A row outside the prepared ones is asked for cell by cell: made once for its cells.
    if (nRecord != m_nOneRecord) {
        m_pTable->FormatRow(nRecord, m_oneRow);
        m_nOneRecord = nRecord;
    }
    return m_oneRow.szTexts[nColumn];
}

bool LogRows::BeginSort(SortJob& job, int nColumn, bool bAscending, bool bWhole) {
    job.nColumn = nColumn;
    job.bAscending = bAscending;
    // Without a filter the shown order is the whole order, so the job becomes a plain sort of the
    // shown rows and sets the sort state too.
    job.bWhole = bWhole && IsFiltered();
    job.result = RecordSort::Result::Unchanged;
    if (!m_pTable) {
        return false;
    }
    // Run takes a real array, so file order is written out here, on the window's thread. It stays
    // written out even if the sort is later cancelled, showing the same rows as before.
    const bool bSpelt = job.bWhole ? SpellOut(m_allOrder, m_bAllFileOrder, m_pTable->Count())
                                   : SpellOut(m_order, m_bFileOrder, m_nRows);
    if (!bSpelt) {
        job.result = RecordSort::Result::NoMemory;
        return false;
    }
    return true;
}

void LogRows::RunSort(SortJob& job, WorkProgress* pProgress) const {
    if (!m_pTable) {
        job.result = RecordSort::Result::Unchanged;
        return;
    }
    job.result = job.sort.Run(*m_pTable, job.nColumn, job.bAscending,
                              job.bWhole ? m_allOrder : m_order, pProgress);
}

void LogRows::FinishSort(SortJob& job) {
    if (job.result == RecordSort::Result::Sorted) {
        // Apply writes only when the order still has the length it had at Run.
        job.sort.Apply(job.bWhole ? m_allOrder : m_order);
    }
    // Unchanged goes on as Sorted does: a column whose texts are all equal, or fewer than two
    // rows, still becomes the sort column. After a cancelled run or one without memory, the order
    // and the sort state stay as they were.
    if (job.result != RecordSort::Result::Sorted && job.result != RecordSort::Result::Unchanged) {
        return;
    }
    // A whole job orders only the set-aside records, so the state, which describes the shown rows,
    // is left alone.
    if (!job.bWhole) {
        m_nSortColumn = job.nColumn;
        m_bAscending = job.bAscending;
        m_nKeptColumn = job.nColumn;
        m_bKeptAscending = job.bAscending;
        m_bSortedSinceFilter = true;
    }
    ForgetTexts();
}

// Asks keep once per shown row, top to bottom, an order ShowProblemsOnly relies on. The kept
// records are gathered aside, so running out of memory changes nothing. Must be called with no
// filter on, or the full order in m_allOrder would be lost. Shown records 4, 1, 3 with 1 rejected
// give m_allOrder 4, 1, 3 and m_order 4, 3.
template <class Keep>
bool LogRows::ShowOnly(Keep keep) {
    std::vector<uint32_t> kept;
    try {
        for (size_t nRow = 0; nRow < m_nRows; ++nRow) {
            const uint32_t nRecord = RecordOfRow(static_cast<int>(nRow));
            if (keep(nRecord)) {
                kept.push_back(nRecord);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_allOrder.swap(m_order);
    // Has to be copied before m_bFileOrder is cleared below, as ShowAll restores the file order
    // from it.
    m_bAllFileOrder = m_bFileOrder;
    m_order.swap(kept);
    m_bFileOrder = false;
    m_nRows = m_order.size();
    m_bSortedSinceFilter = false;
    ForgetTexts();
    return true;
}

bool LogRows::ShowMarkedOnly() {
    if (!m_pTable || IsFiltered()) {
        return false;
    }
    const LogTable& table = *m_pTable;
    // The flag takes ShowOnly's result, so a failure leaves the list unfiltered. Finding no marked
    // record is a success that shows no rows.
    m_bMarkedOnly = ShowOnly([&table](uint32_t nRecord) { return table.Mark(nRecord); });
    return m_bMarkedOnly;
}

bool LogRows::ShowProblemsOnly() {
    if (!m_pTable || !m_pProblems || IsFiltered()) {
        return false;
    }
    const std::vector<ProblemRecord>& problems = m_pProblems->records;
    try {
        if (m_bFileOrder) {
            // The problem records are in file order too: one step along them per row.
            size_t nAt = 0;
            // With problem records 2 and 5, nAt waits at 2 until row 2 comes, then at 5. This
            // needs one entry per record, in ascending order.
            m_bProblemsOnly = ShowOnly([&](uint32_t nRecord) {
                if (nAt < problems.size() && problems[nAt].nRecord == nRecord) {
                    ++nAt;
                    return true;
                }
                return false;
            });
            return m_bProblemsOnly;
        }
        // After a sort the rows come in any order, so stepping along is not possible; one bit per
        // record of the table answers for each row instead.
        std::vector<bool> isProblem(m_pTable->Count());
        for (const ProblemRecord& problem : problems) {
            isProblem[problem.nRecord] = true;
        }
        m_bProblemsOnly = ShowOnly([&](uint32_t nRecord) { return isProblem[nRecord]; });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_bProblemsOnly;
}

bool LogRows::SetProblems(std::shared_ptr<const LogProblems> pProblems) {
    // ShowProblemsOnly uses the result's record numbers as indices into this table's records, so a
    // result of another table must not get in.
    if (!pProblems || !m_pTable || !pProblems->IsOf(m_pTable.get())) {
        return false;
    }
    m_pProblems = std::move(pProblems);
    return true;
}

RowShade LogRows::ShadeOf(int nRow) {
    const uint32_t nRecord = RecordOfRow(nRow);
    if (!m_pTable || nRecord == UINT32_MAX) {
        return RowShade::None;
    }
    if (m_pProblems && m_pProblems->ReasonsOf(nRecord) != 0) {
        return RowShade::Problem;
    }
    const uint16_t wStatus = m_pTable->Status(nRecord);
    return AL(wStatus) != 0 || Q(wStatus) != 0 || P(wStatus) != 0 ? RowShade::Flagged
                                                                  : RowShade::None;
}

std::string_view LogRows::RowTip(int nRow) {
    const uint32_t nRecord = RecordOfRow(nRow);
    const uint8_t reasons =
        m_pProblems && nRecord != UINT32_MAX ? m_pProblems->ReasonsOf(nRecord) : 0;
    // The view returned looks into m_strTip, so the next call for a tip overwrites it.
    m_strTip.clear();
    const std::pair<uint8_t, const std::string*> words[] = {
        {kProblemRepeat, &m_problemWords.strRepeat},
        {kProblemOffPeriod, &m_problemWords.strOffPeriod},
        {kProblemOutOfOrder, &m_problemWords.strOutOfOrder},
    };
    for (const auto& [reason, pWords] : words) {
        // Reasons are bits and may come together; a reason without words is skipped along with its
        // separator. Words "a" and "c" for the first and third reason give "a; c" with the default
        // separator.
        if ((reasons & reason) != 0 && !pWords->empty()) {
            if (!m_strTip.empty()) {
                m_strTip += m_problemWords.strSeparator;
            }
            m_strTip += *pWords;
        }
    }
    return m_strTip;
}

bool LogRows::ShowAll() {
    if (!IsFiltered()) {
        return false;
    }
    m_order.swap(m_allOrder);
    m_allOrder = {};
    // The full order's flag goes back with its array, before it is reset for the unfiltered state.
    m_bFileOrder = m_bAllFileOrder;
    m_bAllFileOrder = true;
    if (m_bFileOrder) {
        m_order = {};
    }
    m_nRows = m_pTable ? m_pTable->Count() : 0;
    m_bMarkedOnly = false;
    m_bProblemsOnly = false;
    ForgetTexts();
    return true;
}

LogRows::Selection LogRows::SelectionOf(const RowRuns& runs, int nCurrentRow) const {
    Selection selection;
    selection.nCurrent = RecordOfRow(nCurrentRow);
    size_t nSelected = 0;
    for (const auto& [nFirst, nLast] : runs) {
        // Both ends belong to a run: runs 0 to 2 and 5 to 5 make 4 rows. The comparison with
        // m_nRows relies on runs that do not overlap.
        nSelected += static_cast<size_t>(nLast - nFirst) + 1;
    }
    // A full selection is kept as a flag alone, sparing a number per row in a long log.
    selection.bAll = m_nRows > 0 && nSelected == m_nRows;
    if (!selection.bAll) {
        try {
            selection.records.reserve(nSelected);
            for (const auto& [nFirst, nLast] : runs) {
                for (int nRow = nFirst; nRow <= nLast; ++nRow) {
                    selection.records.push_back(RecordOfRow(nRow));
                }
            }
        } catch (const std::bad_alloc&) {
            selection.records.clear();  // the selection is then cleared
        }
    }
    return selection;
}

std::pair<LogRows::RowRuns, int> LogRows::RowsOf(const Selection& selection) const {
    RowRuns runs;
    int nCurrentRow = -1;
    if (selection.bAll && m_nRows > 0) {
        // A full selection covers the rows shown now, even if their number has changed since.
        runs.emplace_back(0, static_cast<int>(m_nRows) - 1);
    }
    // One look through the order finds every record's new row: mark the records, then collect.
    try {
        std::vector<bool> wanted;
        if (!selection.records.empty()) {
            wanted.resize(m_pTable ? m_pTable->Count() : 0);
            for (uint32_t nRecord : selection.records) {
                // Drops numbers the table does not have, such as the UINT32_MAX recorded for a row
                // that was not there.
                if (nRecord < wanted.size()) {
                    wanted[nRecord] = true;
                }
            }
        }
        // In file order the current record is its own row, so no search is needed; UINT32_MAX, no
        // current record, fails the test.
        if (m_bFileOrder && selection.nCurrent < m_nRows) {
            nCurrentRow = static_cast<int>(selection.nCurrent);
        }
        // A spelt order is walked even with no records wanted, since the current row can only be
        // found by looking.
        if (!m_bFileOrder || !wanted.empty()) {
            for (size_t nRow = 0; nRow < m_nRows; ++nRow) {
                const uint32_t nRecord = RecordOfRow(static_cast<int>(nRow));
                if (nRecord == selection.nCurrent) {
                    nCurrentRow = static_cast<int>(nRow);
                }
                if (!wanted.empty() && wanted[nRecord]) {
                    const int n = static_cast<int>(nRow);
                    // Neighbouring rows join one run: wanted rows 2, 3, 4 and 7 give 2 to 4 and 7
                    // to 7.
                    if (!runs.empty() && runs.back().second + 1 == n) {
                        runs.back().second = n;
                    } else {
                        runs.emplace_back(n, n);
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        runs.clear();
    }
    return {std::move(runs), nCurrentRow};
}
