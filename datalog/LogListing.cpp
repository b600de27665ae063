/*
 * Feeds a log's records to a sink as rows of text. The path's kind is checked before Begin, so a
 * refused path leaves earlier rows standing, whereas a failed open leaves the sink begun without
 * rows.
 */
#include "datalog/LogListing.h"

#include <cerrno>
#include <new>

LogOpen ListLogRecords(LPCSTR pszPath, LogRowSink& sink) {
    if (!ListingKindOfPath(pszPath)) {
        return {};
    }
    sink.Begin();
    const LogTable::Opened opened = LogTable::Open(pszPath);
    LogOpen result = opened;
    if (!opened.pTable) {
        return result;
    }
    const LogTable& table = *opened.pTable;
    LogRowTexts row;
    // Declared outside the try so that the handler can report the rows completed; the one that
    // failed is not counted.
    uint32_t i = 0;
    try {
        for (; i < table.Count(); ++i) {
            table.FormatRow(i, row);
            sink.AddRow(row.pszTexts);
        }
    } catch (const std::bad_alloc&) {
        // The rows made so far stay: the user sees how far the listing got.
        result.status = LogOpenStatus::NoMemory;
        result.nError = ENOMEM;
        result.nRecords = static_cast<int64_t>(i);
    }
    return result;
}
