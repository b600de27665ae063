// Ordering of a log's records by a clicked column, from keys taken from the records: the
// order the list gives their texts (CSortListCtrl::CompareRows, a stable sort of the shown
// order), ties included, without making a text per record.
//
//   TimeT        the signed time
//   Date time    the calendar seconds, Time - 28800 wrapped without sign: the texts are one
//                shape of digits, which collate in calendar order wherever the locale
//                orders digits as numbers (DigitsCollateInOrder; C and en_US do)
//   AL Q P E     the rank of the text in lstrcmpA order among the (at most 4,096) texts of
//                the AL, Q and P bits and the E mark
//   values       the value of the "%10.2f" text, NaN after every number; a sample log's
//                Max, Min and Avg texts are empty and all equal
#pragma once

#include <cstdint>
#include <vector>

#include "datalog/LogTable.h"
#include "platform/os/Memory.h"

class WorkProgress;

// A sort of the shown order made aside, on any thread, while the order stays shown and
// unchanged; Apply then puts the result in place in one short step on the owner's thread.
class RecordSort {
public:
    enum class Result { Sorted, Unchanged, NoMemory, Cancelled };

    // Orders the indices of order (record indices of table, in the shown order) by the
    // column nColumn (0..6, the list's columns), keeping the shown order among rows whose
    // texts compare equal. order is only read. Needs 24 bytes per index when order holds
    // every record (16 for the times and the status texts), and at least 8 bytes per record
    // of the table (4); Unchanged when the column
    // orders nothing (a column the list does not have, a sample log's empty columns, fewer
    // than two rows). pProgress, when given, hears of the steps and may cancel.
    Result Run(const LogTable& table, int nColumn, bool bAscending,
               const std::vector<uint32_t>& order, WorkProgress* pProgress = nullptr);
    // After Sorted: writes the new order over order (the one given to Run) and gives the
    // work memory back.
    void Apply(std::vector<uint32_t>& order);

private:
    template <class Item>
    Result RunWith(const LogTable& table, int nColumn, bool bAscending,
                   const std::vector<uint32_t>& order, WorkProgress* pProgress);

    os::Block m_first;
    os::Block m_second;
    const void* m_pSorted = nullptr;
    size_t m_nCount = 0;
    bool m_bNarrow = false;  // the keys are 32 bits wide
};

// Reorders order (record indices of table, in the shown order) by the column nColumn
// (0..6, the list's columns), keeping the shown order among rows whose texts compare equal.
// A column the list does not have leaves the order as it is. False, with the order
// unchanged, when there is no memory for the work: 24 bytes per index when order holds
// every record, and at least 8 bytes per record of the table.
bool SortRecordOrder(const LogTable& table, int nColumn, bool bAscending,
                     std::vector<uint32_t>& order);

// The key of a value: keys order and equal exactly as CompareRows orders the values'
// "%10.2f" texts ascending (1.001 and 1.004 equal, -0.001 equal to 0, NaN after +inf).
uint64_t ValueTextKey(float f);
