// The repair replaces a log so that no single failure can lose it:
//
//  1. Tell the kind from the file's own name (the letter before the first '.' of the
//     name; a different kind letter before its last '.' leaves the file alone) and build
//     every work name; a name that does not fit its buffer leaves the file alone.
//  2. Open the log for reading with a shared lock and read it whole. The lock is held to
//     the end, so no writer can add to the log while its replacement is made. A read that
//     fails or delivers less than the size ends the repair before anything is written.
//  3. In memory: order the records by time, move summary times back to the start of their
//     period, keep one record per time (the earliest of its period).
//  4. Write the kept records to a new temporary log in the log's directory, created
//     exclusively (never over an existing file), with the log's permission bits, then
//     flush it to disk.
//  5. Make the backup without a moment in which it is missing or partial: hard-link the
//     log to a temporary backup name (or, where links are impossible, write and flush a
//     copy there) and rename that over the backup's name.
//  6. Sync the directory, so that the backup is durable before the log is replaced.
//  7. Rename the temporary log over the log's path: one step, the path never lacks a file.
//  8. Sync the directory again.
//
// When any step up to 7 fails, the temporary files are removed and the log is as it was.

#include "datalog/LogRepair.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "datalog/LogFile.h"
#include "platform/os/Files.h"
#include "platform/os/System.h"

namespace {

constexpr int kMaxNameAttempts = 100;

struct WorkNames {
    char szPath[MAX_PATH];
    char szDirectory[MAX_PATH];
    char szBackup[MAX_PATH];
    char szTempLog[MAX_PATH];
    char szTempBackup[MAX_PATH];
    char chKind;
};

template <typename... Args>
bool FormatName(char (&buffer)[MAX_PATH], const char* pszFormat, Args... args) {
    const int n = std::snprintf(buffer, MAX_PATH, pszFormat, args...);
    return n >= 0 && n < MAX_PATH;
}

// Step 1: the kind letter and the names that do not depend on chance.
RepairStatus ParseLogPath(LPCSTR pszPath, WorkNames& names, LogKind& kind) {
    if (!pszPath || !*pszPath) {
        return RepairStatus::NoKind;
    }
    if (!FormatName(names.szPath, "%s", pszPath)) {
        return RepairStatus::NameTooLong;
    }
    char* pSlash = std::strrchr(names.szPath, '/');
    const char* pszName = pSlash ? pSlash + 1 : names.szPath;
    const char* pFirstDot = std::strchr(pszName, '.');
    if (!pFirstDot || pFirstDot == pszName) {
        return RepairStatus::NoKind;
    }
    const std::optional<LogKind> first = LogKindFromLetter(pFirstDot[-1]);
    if (!first) {
        return RepairStatus::NoKind;
    }
    const char* pLastDot = std::strrchr(pszName, '.');
    const std::optional<LogKind> last = LogKindFromLetter(pLastDot[-1]);
    if (last && *last != *first) {
        return RepairStatus::KindMismatch;
    }
    kind = *first;
    names.chKind = pFirstDot[-1];
    if (!pSlash) {
        std::strcpy(names.szDirectory, ".");
    } else if (pSlash == names.szPath) {
        std::strcpy(names.szDirectory, "/");
    } else {
        const size_t n = static_cast<size_t>(pSlash - names.szPath);
        std::memcpy(names.szDirectory, names.szPath, n);
        names.szDirectory[n] = '\0';
    }
    if (!FormatName(names.szBackup, "%s.bak", names.szPath)) {
        return RepairStatus::NameTooLong;
    }
    // The temporary names have a fixed length: check the longest form once, here.
    if (!FormatName(names.szTempLog, "%s/Tmp%05d_%05d%c.dat", names.szDirectory, -2147483647 - 1,
                    32767, names.chKind)) {
        return RepairStatus::NameTooLong;
    }
    return RepairStatus::Repaired;
}

// The temporary names for one attempt: the tick count, a drawn number and the kind letter.
void MakeTempNames(WorkNames& names, int nDrawn) {
    const int nTicks = static_cast<int>(GetTickCount());
    const char* pszDir = std::strcmp(names.szDirectory, "/") == 0 ? "" : names.szDirectory;
    FormatName(names.szTempLog, "%s/Tmp%05d_%05d%c.dat", pszDir, nTicks, nDrawn, names.chKind);
    FormatName(names.szTempBackup, "%s/Tmp%05d_%05d%c.bak", pszDir, nTicks, nDrawn, names.chKind);
}

// Step 3: the repaired contents, and what the repair changes.
std::vector<uint8_t> PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes,
                                 RepairReport& report) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    const size_t n = nBytes / nSize;
    report.nRecordsBefore = static_cast<int64_t>(n);
    report.nTrailingBytes = static_cast<int64_t>(nBytes % nSize);

    // One key per record: its time moved to the start of its period (biased so that the
    // unsigned order is the signed one) above its index in the file. Sorting on the moved
    // time keeps every period together even where signed order and calendar order part
    // (at the 2038 wrap of the log time), so no time is ever written twice.
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = pBytes + i * nSize;
        const int32_t nTime = ReadLogTime(p);
        uint32_t nStart = static_cast<uint32_t>(nTime);
        if (kind != LogKind::Sample) {
            SYSTEMTIME st{};
            LogTimeToCalendar(nTime, st);
            const unsigned nRemainder = PeriodRemainder(kind, st);
            nStart -= nRemainder;
            report.nOffPeriod += nRemainder != 0;
        }
        if (i > 0 && CompareRecordTimes(p - nSize, p) > 0) {
            ++report.nOutOfOrder;
        }
        keys[i] = static_cast<uint64_t>(nStart ^ 0x80000000u) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());

    std::vector<uint8_t> out;
    out.reserve(n * nSize);
    for (size_t g = 0; g < n;) {
        // Of the records of one period keep the earliest; among equal times the first in
        // the file.
        const uint32_t nStart = static_cast<uint32_t>(keys[g] >> 32) ^ 0x80000000u;
        size_t best = static_cast<uint32_t>(keys[g]);
        uint32_t bestOffset = static_cast<uint32_t>(ReadLogTime(pBytes + best * nSize)) - nStart;
        size_t e = g + 1;
        for (; e < n && (keys[e] >> 32) == (keys[g] >> 32); ++e) {
            const size_t i = static_cast<uint32_t>(keys[e]);
            const uint32_t nOffset =
                static_cast<uint32_t>(ReadLogTime(pBytes + i * nSize)) - nStart;
            if (nOffset < bestOffset) {
                best = i;
                bestOffset = nOffset;
            }
        }
        const size_t nAt = out.size();
        out.insert(out.end(), pBytes + best * nSize, pBytes + (best + 1) * nSize);
        WriteLogTime(out.data() + nAt, static_cast<int32_t>(nStart));
        report.nMoved += bestOffset != 0;
        g = e;
    }
    report.nRecordsAfter = static_cast<int64_t>(out.size() / nSize);
    report.bChanges =
        out.size() != nBytes || (nBytes > 0 && std::memcmp(out.data(), pBytes, nBytes) != 0);
    return out;
}

RepairReport& Fail(RepairReport& report, const char* pszStep, DWORD dwError) {
    report.status = RepairStatus::Failed;
    report.pszStep = pszStep;
    report.nError = static_cast<int>(dwError);
    return report;
}

// Writes the whole block to a file created exclusively; the file is flushed and closed.
// On failure the file is removed and *pbExists reports whether the name was taken.
bool WriteNewFile(LPCSTR pszName, HANDLE hModeFrom, const uint8_t* pBytes, size_t nBytes,
                  DWORD& dwError, bool& bNameTaken) {
    bNameTaken = false;
    const HANDLE h = CreateFileA(pszName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        dwError = GetLastError();
        bNameTaken = dwError == EEXIST;
        return false;
    }
    bool ok = os::CopyFileMode(hModeFrom, h);
    DWORD dwWritten = 0;
    ok = ok && WriteFile(h, pBytes, static_cast<DWORD>(nBytes), &dwWritten, nullptr) &&
         FlushFileBuffers(h);
    if (!ok) {
        dwError = GetLastError();
    }
    if (!CloseHandle(h) && ok) {
        ok = false;
        dwError = GetLastError();
    }
    if (!ok) {
        DeleteFileA(pszName);
    }
    return ok;
}

class Repairer {
public:
    Repairer(LPCSTR pszPath, bool bDryRun) : m_pszPath(pszPath), m_bDryRun(bDryRun) {}
    Repairer(const Repairer&) = delete;
    Repairer& operator=(const Repairer&) = delete;
    ~Repairer() {
        if (m_hLog != INVALID_HANDLE_VALUE) {
            CloseHandle(m_hLog);
        }
    }

    RepairReport Run() {
        m_report.status = ParseLogPath(m_pszPath, m_names, m_report.kind);
        if (m_report.status != RepairStatus::Repaired) {
            return m_report;
        }
        if (!ReadLog()) {
            return m_report;
        }
        const std::vector<uint8_t> repaired =
            PlanRecords(m_report.kind, m_contents.pBytes.get(), m_contents.nSize, m_report);
        if (m_bDryRun) {
            m_report.status = RepairStatus::Planned;
            return m_report;
        }
        if (!WriteTempLog(repaired)) {
            return m_report;
        }
        if (!MakeBackup() || !Replace()) {
            DeleteFileA(m_names.szTempLog);
            return m_report;
        }
        return m_report;
    }

private:
    // Step 2.
    bool ReadLog() {
        m_hLog = CreateFileA(m_names.szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr);
        if (m_hLog == INVALID_HANDLE_VALUE) {
            m_report.status = RepairStatus::OpenFailed;
            m_report.pszStep = "open";
            m_report.nError = static_cast<int>(GetLastError());
            return false;
        }
        int nError = 0;
        if (!ReadWholeLog(m_hLog, m_contents, nError)) {
            m_report.status = nError == EFBIG ? RepairStatus::TooLarge : RepairStatus::ReadFailed;
            m_report.pszStep = "read";
            m_report.nError = nError;
            return false;
        }
        if (m_contents.nDelivered != m_contents.nSize) {
            m_report.status = RepairStatus::ReadFailed;
            m_report.pszStep = "read";
            m_report.nError = EIO;
            return false;
        }
        if (m_contents.nSize > 0x7FFFFFFFu) {
            m_report.status = RepairStatus::TooLarge;
            m_report.pszStep = "read";
            m_report.nError = EFBIG;
            return false;
        }
        return true;
    }

    // Step 4. The seed and the drawn number only make a clash of names unlikely; a name
    // that exists already is never touched, another number is drawn instead.
    bool WriteTempLog(const std::vector<uint8_t>& repaired) {
        os::srand(GetTickCount());
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            MakeTempNames(m_names, os::rand());
            DWORD dwError = 0;
            bool bNameTaken = false;
            if (WriteNewFile(m_names.szTempLog, m_hLog, repaired.data(), repaired.size(), dwError,
                             bNameTaken)) {
                return true;
            }
            if (!bNameTaken) {
                Fail(m_report, "write the temporary log", dwError);
                return false;
            }
        }
        Fail(m_report, "name the temporary log", EEXIST);
        return false;
    }

    // Steps 5 and 6.
    bool MakeBackup() {
        if (!CreateHardLinkA(m_names.szTempBackup, m_names.szPath, nullptr)) {
            const DWORD dwError = GetLastError();
            const bool bNoLinks = dwError == EPERM || dwError == ENOTSUP || dwError == EOPNOTSUPP ||
                                  dwError == EMLINK || dwError == EXDEV;
            if (!bNoLinks) {
                Fail(m_report, "link the backup", dwError);
                return false;
            }
            // The locked file's contents are in memory, read whole: copy those.
            DWORD dwCopyError = 0;
            bool bNameTaken = false;
            if (!WriteNewFile(m_names.szTempBackup, m_hLog, m_contents.pBytes.get(),
                              m_contents.nSize, dwCopyError, bNameTaken)) {
                Fail(m_report, "copy the backup", dwCopyError);
                return false;
            }
        }
        if (!MoveFileExA(m_names.szTempBackup, m_names.szBackup, MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, "rename the backup", GetLastError());
            DeleteFileA(m_names.szTempBackup);
            return false;
        }
        if (!os::SyncDirectory(m_names.szDirectory)) {
            Fail(m_report, "sync the directory", GetLastError());
            return false;
        }
        return true;
    }

    // Steps 7 and 8.
    bool Replace() {
        if (!MoveFileExA(m_names.szTempLog, m_names.szPath, MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, "replace the log", GetLastError());
            return false;
        }
        if (!os::SyncDirectory(m_names.szDirectory)) {
            m_report.status = RepairStatus::NotDurable;
            m_report.pszStep = "sync the directory";
            m_report.nError = static_cast<int>(GetLastError());
            return true;  // the temporary log is the log now: it must not be removed
        }
        m_report.status = RepairStatus::Repaired;
        return true;
    }

    LPCSTR m_pszPath;
    bool m_bDryRun;
    WorkNames m_names{};
    RepairReport m_report;
    HANDLE m_hLog = INVALID_HANDLE_VALUE;
    LogContents m_contents;
};

}  // namespace

int CompareRecordTimes(const void* pRecord1, const void* pRecord2) {
    const int32_t t1 = ReadLogTime(static_cast<const uint8_t*>(pRecord1));
    const int32_t t2 = ReadLogTime(static_cast<const uint8_t*>(pRecord2));
    return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
}

RepairReport RepairLogFile(LPCSTR pszPath, bool bDryRun) {
    return Repairer(pszPath, bDryRun).Run();
}
