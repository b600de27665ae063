// Finding records among the rows shown: the row of a time, the next row whose text holds
// what the user typed, the next row marked X. Rows are positions in the shown order, whose
// entries are record indices of the table; the scans look at the records, not at texts kept
// per row, so they work alike on a million rows and on a year of samples.
#pragma once

#include <cstdint>
#include <optional>

#include "datalog/LogTable.h"
#include "listview/RowOrder.h"

class WorkProgress;

// The first calendar second whose "Date time" text is at or after pszTyped, the two compared
// as texts, so that a prefix ("2024/03/15 10:05") stands for its smallest completion; none
// when every text is before it.
std::optional<uint32_t> FirstSecondAtOrAfter(const char* pszTyped);

struct TimeRow {
    int nRow = -1;            // -1: no rows at all
    bool bNoneAfter = false;  // nothing at or after the time: nRow is the latest record's
};
// The row of the earliest record in "Date time" order whose text is at or after pszTyped,
// whatever the shown order; of records with the same time, the one shown first.
TimeRow FindRowOfTime(const LogTable& table, RowOrder order, const char* pszTyped);

struct FoundRow {
    int nRow = -1;          // -1: none matches, or the search was cancelled
    bool bWrapped = false;  // the search went past an end and on from the other
    bool bCancelled = false;
};
// The next row after nFrom (before it, backwards) whose text in nColumn (-1: any column)
// holds pszText, ignoring the case of Latin letters; the search wraps round the ends and
// ends at nFrom itself. nFrom -1 starts before the first row (after the last, backwards).
FoundRow FindRowWithText(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                         const char* pszText, int nColumn, WorkProgress* pProgress = nullptr);
// The same for the next row whose record is marked X.
FoundRow FindMarkedRow(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                       WorkProgress* pProgress = nullptr);
