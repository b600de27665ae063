// The listing of a data log: seven texts per record, in file order, as the report list
// shows them.
#pragma once

#include <concepts>
#include <cstdint>

#include "datalog/LogFormat.h"
#include "platform/os/Types.h"

// Headings and widths of the report list's columns, in column order.
inline constexpr const char kLogColumnSpec[] =
    "TimeT,70;Date time,130;AL Q P E,60;Last Value,90;Max Value,90;Min Value,90;Avg Value,90";
inline constexpr int kLogColumnCount = 7;

// The texts of one record. The longest is a value text of the largest float: 43 bytes.
struct LogRowTexts {
    static constexpr int kTextSize = 48;
    char szTexts[kLogColumnCount][kTextSize];
    const char* pszTexts[kLogColumnCount];

    LogRowTexts();
    LogRowTexts(const LogRowTexts&) = delete;
    LogRowTexts& operator=(const LogRowTexts&) = delete;
};

// The "Date time" text of a calendar time, into psz of at least LogRowTexts::kTextSize bytes.
void FormatLogDate(const SYSTEMTIME& st, char* psz);

// Fills the seven texts of the record at pRecord. bMark is the E mark of a sample record
// (its time equals the next record's); summary records get theirs from their own time.
void FormatLogRow(LogKind kind, const uint8_t* pRecord, bool bSampleMark, LogRowTexts& row);

// The kind named by the byte before the last '.' of the whole path; none when the path
// holds no '.', its last '.' is its first byte, or that byte is no kind letter.
std::optional<LogKind> ListingKindOfPath(LPCSTR pszPath);

class LogRowSink {
public:
    virtual ~LogRowSink() = default;
    virtual void DeleteAllRows() = 0;
    virtual void AddRow(const char* const* ppszTexts) = 0;
};

enum class ListStatus {
    Listed,      // opened and read; zero or more rows were added
    NoKind,      // no kind letter: the list was not touched
    OpenFailed,  // the list was emptied, the file could not be opened
    ReadFailed,  // the list was emptied, the file opened but its contents could not be had
                 // (nError ENOMEM: no memory for them)
    NoMemory,    // the rows ran out of memory: nRecords rows were added, the rest were not
};

struct ListResult {
    ListStatus status = ListStatus::NoKind;
    int nError = 0;  // errno of the failure
    LogKind kind = LogKind::Sample;
    int64_t nRecords = 0;        // rows added
    int64_t nRecordsInFile = 0;  // whole records read: nRecords unless memory ran out
    int64_t nTrailingBytes = 0;  // bytes after the last whole record
    // Listed: the file was cut short, grew, or was replaced or removed while it was read.
    // The rows are what was read, which need not be the log as it now stands.
    bool bChanged = false;
};

// Empties the sink and adds one row per whole record. The file is read with one call and
// closed before the first row is made; others may read it meanwhile, but not write it. One
// that changes it all the same (a program that takes no lock) is found out: bChanged.
// A sink that throws std::bad_alloc ends the listing there (NoMemory); nothing else is
// caught.
ListResult ListLogRecords(LPCSTR pszPath, LogRowSink& sink);

// Lists into any list offering DeleteAllRows() and AddRow(seven texts). True when the file
// was opened, whatever its read then gave.
template <class List>
requires(!std::derived_from<List, LogRowSink>) bool ListLogFile(LPCSTR pszPath, List& list) {
    class Adapter final : public LogRowSink {
    public:
        explicit Adapter(List& list) : m_list(list) {}
        void DeleteAllRows() override { m_list.DeleteAllRows(); }
        void AddRow(const char* const* t) override {
            m_list.AddRow(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
        }

    private:
        List& m_list;
    };
    Adapter adapter(list);
    const ListStatus status = ListLogRecords(pszPath, adapter).status;
    return status == ListStatus::Listed || status == ListStatus::ReadFailed ||
           status == ListStatus::NoMemory;
}
