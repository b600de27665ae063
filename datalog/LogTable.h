// The records of one log, read once and never changed: the table the list, the chart, copy
// and export share. Records are addressed by their index in file order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "datalog/LogColumns.h"
#include "datalog/LogFile.h"
#include "datalog/LogFormat.h"
#include "platform/os/Types.h"

// The float fields in the order of the value columns; a sample record has only the first.
enum class LogValue : int { Last = 0, Max = 1, Min = 2, Avg = 3 };
inline constexpr int kLogValueCount = 4;

// The time base's offset (LogTimeToCalendar): log time t is the calendar second t - 28800.
inline constexpr uint32_t kLogTimeOffset = 28800;

// The kind named by the byte before the last '.' of the whole path; none when the path
// holds no '.', its last '.' is its first byte, or that byte is no kind letter.
std::optional<LogKind> ListingKindOfPath(LPCSTR pszPath);

enum class LogOpenStatus {
    Read,        // opened and read: nRecords whole records
    NoKind,      // the path names no kind (ListingKindOfPath); nothing was opened
    OpenFailed,  // the file could not be opened (nError)
    ReadFailed,  // the file opened but its records could not be had (nError; ENOMEM when
                 // there was no memory for them)
    Stopped,     // the read was stopped before its end; nothing was kept
    NoMemory,    // read, but what was being made of the records ran out of memory: nRecords
                 // of the nRecordsInFile were done
};

// What an open of a log came to, in the log's terms: the listing, the window, the chart and
// the companion each put it in words of their own.
struct LogOpen {
    LogOpenStatus status = LogOpenStatus::NoKind;
    int nError = 0;                  // errno of the failure
    LogKind kind = LogKind::Sample;  // the path's, unless NoKind
    int64_t nRecords = 0;            // whole records read, or made use of (NoMemory)
    int64_t nRecordsInFile = 0;      // whole records read
    int64_t nTrailingBytes = 0;      // bytes after the last whole record
    // Read: the file was cut short, grew, or was replaced or removed while it was read (by a
    // program that takes no lock). The records are what was read, which need not be the log
    // as it now stands.
    bool bChanged = false;
};

class LogTable final {
public:
    struct Opened : LogOpen {
        std::shared_ptr<const LogTable> pTable;  // set when status is Read
    };

    // Reads the log at pszPath whole: kind from the path, the file opened for reading with
    // others allowed to read but not write, closed before return. onPiece hears of the
    // read's progress and may stop it (Stopped).
    static Opened Open(LPCSTR pszPath, const ReadProgress& onPiece = {});
    // A table of a copy of nSize bytes at pBytes; null when there is no memory for them.
    static std::shared_ptr<const LogTable> FromBytes(LogKind kind, const uint8_t* pBytes,
                                                     size_t nSize);

    LogTable(const LogTable&) = delete;
    LogTable& operator=(const LogTable&) = delete;

    LogKind Kind() const { return m_kind; }
    int RecordBytes() const { return m_nRecordBytes; }
    // Whole records; a log under 4 GiB holds fewer than 2^32 of them.
    uint32_t Count() const { return m_nCount; }
    // Bytes after the last whole record, which no record covers.
    size_t TrailingBytes() const { return m_nTrailing; }
    // How many value columns the kind fills: 1 for sample logs, 4 for the summary kinds.
    int ValueCount() const { return m_kind == LogKind::Sample ? 1 : kLogValueCount; }

    // The record's bytes, valid as long as the table is.
    const uint8_t* Record(uint32_t i) const {
        return m_contents.pBytes.get() + static_cast<size_t>(i) * m_nRecordBytes;
    }
    int32_t Time(uint32_t i) const { return ReadLogTime(Record(i)); }
    // Inline: a sort or the chart reads a field of every record of a year of samples.
    uint16_t Status(uint32_t i) const {
        const uint8_t* p = Record(i) + kStatusOffset;
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    // The field of a value column; value must be below ValueCount().
    float Value(uint32_t i, LogValue value) const {
        const int nField = m_kind == LogKind::Sample ? 0 : static_cast<int>(value);
        const uint8_t* p = Record(i) + kFirstValueOffset + 4 * nField;
        const uint32_t nBits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 |
                               static_cast<uint32_t>(p[3]) << 24;
        return std::bit_cast<float>(nBits);
    }
    // The E mark of the "AL Q P E" text exactly as the listing sets it: a sample record's
    // time equals the next record's in file order; a summary record's time is off its period.
    bool Mark(uint32_t i) const;
    // Seconds from 1970-01-01 00:00:00 to the record's "Date time": its time less the offset,
    // wrapped to 32 bits without sign, so that calendar order is the order of these seconds.
    uint32_t CalendarSeconds(uint32_t i) const {
        return static_cast<uint32_t>(Time(i)) - kLogTimeOffset;
    }
    // The seven texts of the record, as the listing makes them.
    void FormatRow(uint32_t i, LogRowTexts& row) const;

private:
    // Where the fields lie in a record, of either size: the time, the status, then the
    // values in column order, little-endian.
    static constexpr int kStatusOffset = 4;
    static constexpr int kFirstValueOffset = 6;

    static std::shared_ptr<const LogTable> Share(LogKind kind, LogContents& contents);
    LogTable(LogKind kind, LogContents contents);

    LogKind m_kind;
    int m_nRecordBytes;
    LogContents m_contents;
    uint32_t m_nCount;
    size_t m_nTrailing;
};
