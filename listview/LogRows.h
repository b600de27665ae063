// The rows of a log's list, without a window: the shared table, the full order and the
// shown order (the records of the rows, top to bottom), marked only, the sort column and
// direction, record to row and back, the selection as records, and the texts of the rows
// painted. The shown order is the file order, kept as no array at all, until the first
// sort or filter, so a listed log costs no bytes per row here.
//
// A sort is made in three steps so that the window keeps painting the rows meanwhile:
// BeginSort on the window's thread, RunSort on any thread (it only reads), FinishSort on
// the window's thread again, which puts the new order in place in one short step.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datalog/LogProblems.h"
#include "datalog/LogTable.h"
#include "listview/RecordOrder.h"
#include "listview/RowOrder.h"
#include "platform/ui/RowSource.h"

class WorkProgress;

class LogRows final : public RowSource {
public:
    LogRows();
    ~LogRows();
    LogRows(const LogRows&) = delete;
    LogRows& operator=(const LogRows&) = delete;

    // Shows every record of pTable (none: nullptr) in file order, all of them (not marked
    // only), sorted by no column; the sort the former rows were in is kept to be made again.
    void SetTable(std::shared_ptr<const LogTable> pTable);
    const std::shared_ptr<const LogTable>& Table() const { return m_pTable; }
    // The records of the table, shown or not.
    uint32_t RecordCount() const { return m_pTable ? m_pTable->Count() : 0; }

    // RowSource: the rows shown, and their texts as the listing writes them.
    int RowCount() const override { return static_cast<int>(m_nRows); }
    void PrepareRows(int nFirst, int nLast) override;
    std::string_view CellText(int nRow, int nColumn) override;
    // A problem record of the check shows as a problem; else a record whose status has an
    // alarm level, Q or P, as flagged. The tip gives the problem's reasons in words.
    RowShade ShadeOf(int nRow) override;
    std::string_view RowTip(int nRow) override;

    // The words of the tips, one per problem reason, and what stands between two; the
    // window's, set once.
    struct ProblemWords {
        std::string strRepeat;
        std::string strOffPeriod;
        std::string strOutOfOrder;
        std::string strSeparator = "; ";
    };
    void SetProblemWords(ProblemWords words) { m_problemWords = std::move(words); }
    // A check's result for the table shown: it shades and filters the rows until the next
    // table. False, with nothing changed, when it was made of another table.
    bool SetProblems(std::shared_ptr<const LogProblems> pProblems);
    const std::shared_ptr<const LogProblems>& Problems() const { return m_pProblems; }

    // The record shown in nRow, or UINT32_MAX for a row there is not.
    uint32_t RecordOfRow(int nRow) const;
    // The row that shows the record, or -1.
    int RowOfRecord(uint32_t nRecord) const;
    // The shown order: per row, its record; valid until the order changes.
    RowOrder Shown() const {
        return m_bFileOrder ? RowOrder::FileOrder(m_nRows) : RowOrder(m_order);
    }

    // The sort the rows are shown in: column -1 while they are in file order.
    int SortColumn() const { return m_nSortColumn; }
    bool IsAscending() const { return m_bAscending; }
    // The sort the user chose last, which a new table's rows are to be put in (column -1:
    // none). Each sort made keeps its own; SetTable leaves it for the next sort to make.
    int KeptSortColumn() const { return m_nKeptColumn; }
    bool IsKeptAscending() const { return m_bKeptAscending; }
    // After the kept sort was cancelled: the user wants the rows as they are.
    void ForgetKeptSort() {
        m_nKeptColumn = -1;
        m_bKeptAscending = true;
    }
    // The row of the first record in file order whose time is nTime; -1 when there is none
    // or its row is not shown.
    int RowOfTime(int32_t nTime) const;
    bool IsMarkedOnly() const { return m_bMarkedOnly; }
    bool IsProblemsOnly() const { return m_bProblemsOnly; }

    struct SortJob {
        RecordSort sort;
        RecordSort::Result result = RecordSort::Result::Unchanged;
        int nColumn = -1;
        bool bAscending = true;
        bool bWhole = false;  // the order of all records while only marked ones show
    };
    // Prepares a sort of the shown rows (bWhole: of every record, by the last sort, before
    // marked only ends). False when there is nothing to sort or no memory for the order.
    bool BeginSort(SortJob& job, int nColumn, bool bAscending, bool bWhole = false);
    // Orders aside; reads the table and the order only, so it may run on another thread
    // while the rows are painted. pProgress may cancel.
    void RunSort(SortJob& job, WorkProgress* pProgress) const;
    // After a run that sorted: the new order in place, and the sort state.
    void FinishSort(SortJob& job);

    // Shows only the records marked X, in the order they are shown. False when nothing
    // changed: no table, already so, or no memory.
    bool ShowMarkedOnly();
    // Shows only the problem records of the check's result, in the order they are shown.
    // False when nothing changed: no table or result, another filter or this one on, or no
    // memory. ShowAll ends it as it ends marked only.
    bool ShowProblemsOnly();
    // Shows every record again, in the order of the last job (begun with bWhole) when sorts
    // were made since ShowMarkedOnly, else as before it. False when not marked only.
    bool ShowAll();
    // Whether ShowAll needs a sort job of the whole order first.
    bool SortedSinceFilter() const { return m_bSortedSinceFilter; }

    // The selection as records, to select again after the rows moved.
    struct Selection {
        std::vector<uint32_t> records;  // the selected ones, unless bAll
        bool bAll = false;
        uint32_t nCurrent = UINT32_MAX;
    };
    using RowRuns = std::vector<std::pair<int, int>>;
    // From the selected rows (runs of first and last row, ascending) and the current row.
    Selection SelectionOf(const RowRuns& runs, int nCurrentRow) const;
    // The rows now showing the selection's records, and the current one's row (or -1).
    std::pair<RowRuns, int> RowsOf(const Selection& selection) const;

private:
    void ForgetTexts() { m_nCacheCount = 0; }
    bool IsFiltered() const { return m_bMarkedOnly || m_bProblemsOnly; }
    // Keeps of the shown rows those whose record is kept; sets the filter on.
    template <class Keep>
    bool ShowOnly(Keep keep);

    std::shared_ptr<const LogTable> m_pTable;
    // Per row, its record; empty with m_bFileOrder while the rows are in file order.
    std::vector<uint32_t> m_order;
    bool m_bFileOrder = true;
    size_t m_nRows = 0;
    // While only marked records are shown: the order of all of them (empty with
    // m_bAllFileOrder in file order), and whether a sort has ordered the shown ones since.
    std::vector<uint32_t> m_allOrder;
    bool m_bAllFileOrder = true;
    bool m_bMarkedOnly = false;
    bool m_bSortedSinceFilter = false;
    bool m_bProblemsOnly = false;
    std::shared_ptr<const LogProblems> m_pProblems;
    ProblemWords m_problemWords;
    std::string m_strTip;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    int m_nKeptColumn = -1;
    bool m_bKeptAscending = true;
    // The texts of the rows last prepared, m_nCacheFirst onwards.
    std::unique_ptr<LogRowTexts[]> m_pCache;
    int m_nCacheFirst = 0;
    int m_nCacheCount = 0;
    int m_nCacheSize = 0;
    // The texts of a record outside the prepared rows, the last one asked for; a record's
    // texts stay what they are while the table does.
    LogRowTexts m_oneRow;
    uint32_t m_nOneRecord = UINT32_MAX;
};
