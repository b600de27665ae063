// Finding records among the rows shown: the row of a time, the next row whose text holds
// what the user typed, the next row marked X. Rows are positions in the shown order, whose
// entries are record indices of the table; the scans look at the records, not at texts kept
// per row, so they work alike on a million rows and on a year of samples. The text search
// formats only the columns whose texts could hold what was typed, and a long one runs on
// the processors the process may use, the first match in the walk's order winning.
#pragma once

#include <cstdint>
#include <optional>

#include "datalog/LogProblems.h"
#include "datalog/LogTable.h"
#include "listview/RowOrder.h"

class WorkProgress;

struct TimeRow {
    int nRow = -1;            // -1: no rows, or nothing at or after the time
    bool bNoneAfter = false;  // rows there are, but none at or after the time
};
// The row of the earliest record at or after nFirst (calendar seconds, as
// LogTable::CalendarSeconds counts them; none: a moment past every time a log can hold),
// compared as times whatever the shown order; of records with that time, the one shown first.
TimeRow FindRowOfTime(const LogTable& table, RowOrder order, std::optional<uint32_t> nFirst);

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
// The same for the next row whose record is one of a check's problem records.
FoundRow FindProblemRow(const LogProblems& problems, RowOrder order, int nFrom, bool bForward,
                        WorkProgress* pProgress = nullptr);
