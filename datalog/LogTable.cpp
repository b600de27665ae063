#include "datalog/LogTable.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/os/Files.h"

namespace {

// Whether the file held at h, read into contents, stopped being the log at pszPath as it was
// opened before the read ended: the read fell short of the size at the open, the held file's
// size is another now, or the path no longer leads to the held file. A question the system
// cannot answer about the held file itself claims nothing.
bool ChangedWhileRead(HANDLE h, LPCSTR pszPath, const LogContents& contents) {
    if (contents.nDelivered != contents.nSize) {
        return true;
    }
    DWORD dwHigh = 0;
    SetLastError(0);
    const DWORD dwSize = GetFileSize(h, &dwHigh);
    if (!(dwSize == INVALID_FILE_SIZE && GetLastError() != 0) &&
        (uint64_t{dwHigh} << 32 | dwSize) != contents.nSize) {
        return true;
    }
    os::FileFacts held;
    os::FileFacts named;
    if (!os::GetFileFacts(h, held)) {
        return false;
    }
    return !os::GetPathFacts(pszPath, named) || !os::SameFile(held, named);
}

}  // namespace

// The table shared, or null when there is no memory for it or for its sharing.
std::shared_ptr<const LogTable> LogTable::Share(LogKind kind, LogContents& contents) {
    try {
        return std::shared_ptr<const LogTable>(new LogTable(kind, std::move(contents)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

LogTable::LogTable(LogKind kind, LogContents contents)
    : m_kind(kind),
      m_nRecordBytes(RecordSize(kind)),
      m_contents(std::move(contents)),
      m_nCount(static_cast<uint32_t>(m_contents.nDelivered / m_nRecordBytes)),
      m_nTrailing(m_contents.nDelivered % m_nRecordBytes) {}

std::optional<LogKind> ListingKindOfPath(LPCSTR pszPath) {
    const char* pDot = pszPath ? std::strrchr(pszPath, '.') : nullptr;
    if (!pDot || pDot == pszPath) {
        return std::nullopt;
    }
    return LogKindFromLetter(pDot[-1]);
}

LogTable::Opened LogTable::Open(LPCSTR pszPath, const ReadProgress& onPiece) {
    Opened opened;
    const std::optional<LogKind> kind = ListingKindOfPath(pszPath);
    if (!kind) {
        return opened;
    }
    opened.kind = *kind;
    const HANDLE h =
        CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        opened.status = LogOpenStatus::OpenFailed;
        opened.nError = static_cast<int>(GetLastError());
        return opened;
    }
    LogContents contents;
    const bool bRead = ReadWholeLog(h, contents, opened.nError, kMaxLogBytes, onPiece);
    opened.bChanged = bRead && ChangedWhileRead(h, pszPath, contents);
    CloseHandle(h);  // nothing was written, so a failing close loses nothing
    if (!bRead) {
        opened.status =
            opened.nError == ECANCELED ? LogOpenStatus::Stopped : LogOpenStatus::ReadFailed;
        return opened;
    }
    // Its pages are all touched now, in the system's own figure; and the table lives as long
    // as the window shows it, which the work of other threads must not wait for.
    contents.claim.Release();
    opened.pTable = Share(*kind, contents);
    if (!opened.pTable) {
        opened.status = LogOpenStatus::ReadFailed;
        opened.nError = ENOMEM;
        opened.bChanged = false;
        return opened;
    }
    opened.status = LogOpenStatus::Read;
    opened.nRecords = opened.nRecordsInFile = opened.pTable->Count();
    opened.nTrailingBytes = static_cast<int64_t>(opened.pTable->TrailingBytes());
    return opened;
}

std::shared_ptr<const LogTable> LogTable::FromBytes(LogKind kind, const uint8_t* pBytes,
                                                    size_t nSize) {
    LogContents contents;
    contents.pBytes = os::AllocateWorkBytes(nSize);
    if (!contents.pBytes) {
        return nullptr;
    }
    if (nSize > 0) {
        std::memcpy(contents.pBytes.get(), pBytes, nSize);
    }
    contents.nSize = contents.nDelivered = nSize;
    return Share(kind, contents);
}

bool LogTable::Mark(uint32_t i) const {
    if (m_kind == LogKind::Sample) {
        return i + 1 < m_nCount && Time(i) == Time(i + 1);
    }
    // The time base starts at a midnight, so the seconds into the converted minute, hour or
    // day are the calendar seconds modulo the period, without a calendar conversion.
    return CalendarSeconds(i) % PeriodSeconds(m_kind) != 0;
}

void LogTable::FormatRow(uint32_t i, LogRowTexts& row) const {
    FormatLogRow(m_kind, Record(i), Mark(i), row);
}
