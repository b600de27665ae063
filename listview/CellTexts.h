// One column's text of a record, byte for byte as LogTable::FormatRow writes it, without the
// other six: a search through a year of samples formats only the columns it looks in, and
// the "Date time" column's date once a day of records rather than once a record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datalog/LogTable.h"

class CellTexts final {
public:
    // The table must outlive this object.
    explicit CellTexts(const LogTable& table) : m_table(table) {}

    // Writes the text of nColumn (0 to kLogColumnCount - 1) of record i into psz, which holds
    // LogRowTexts::kTextSize bytes, and returns its length.
    size_t Format(uint32_t i, int nColumn, char* psz);

private:
    size_t FormatDate(uint32_t i, char* psz);

    const LogTable& m_table;
    // "YYYY/MM/DD " of the last calendar day formatted.
    uint32_t m_nDay = UINT32_MAX;
    char m_szDay[LogRowTexts::kTextSize] = {};
    size_t m_nDayLength = 0;
};
