// The repair replaces a log so that it either completes, with the former contents kept in
// the backup, or changes nothing at all (the log, the earlier backup, no file left behind),
// whatever other programs, users and repairs do meanwhile:
//
//  1. Tell the kind from the name the user gave (the letter before the first '.' of the
//     file's name; a different kind letter before its last '.' leaves the file alone). A
//     link is followed: its target is repaired in its own directory, with its backup beside
//     it, and the link stays; a target whose own name tells another kind is left alone.
//     Build every work name; a name that does not fit its buffer leaves the file alone.
//  2. Open the log for reading with a shared lock, which a writer's lock refuses.
//  3. Keep others out to the end: an exclusive flock (a second repair refuses) and a read
//     lease (refused while a program has the log open for writing; a writer that opens it
//     later is held at its open, and noticed). Then the path must still name the opened
//     file; if it does not, start over once.
//  4. Read the log whole. 2 GiB and more is refused before reading; a file that shrank
//     meanwhile ends the repair.
//  5. In memory: order the records by time, move summary times back to the start of their
//     period, keep one record per time (the earliest of its period). A log that this
//     leaves byte for byte as it is ends the repair here, untouched.
//  6. Write the new log as an unnamed file in the log's directory, private (0600) until it
//     has the log's owner, group, mode and attributes; flush it, and lock it as in step 3.
//  7. Keep the earlier backup under a temporary name (a hard link); link the opened log
//     (or write a flushed copy of what was read) to a temporary backup name and rename that
//     over the backup; sync the directory.
//  8. While the lease holds and the path still names the opened log, name the new log and
//     rename it over the path: one step, the path never lacks a file. A writer that knocked
//     during that rename gets the former log put back.
//  9. Sync the directory again; drop the kept earlier backup.
//
// When a step up to 8 fails, the new log and every temporary name go, the earlier backup
// is put back, and the log is as it was.

#include "datalog/LogRepair.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "datalog/LogFile.h"
#include "datalog/RepairPlan.h"
#include "platform/os/Exclusion.h"
#include "platform/os/Files.h"
#include "platform/os/System.h"

namespace {

constexpr int kMaxNameAttempts = 100;
// The record count is a signed 32-bit number.
constexpr uint64_t kMaxRepairBytes = 0x7FFFFFFFu;

struct WorkNames {
    char szPath[MAX_PATH];  // the file repaired: the given path, or a link's target
    char szDirectory[MAX_PATH];
    char szBackup[MAX_PATH];
    char chKind;
};

template <typename... Args>
bool FormatName(char (&buffer)[MAX_PATH], const char* pszFormat, Args... args) {
    const int n = std::snprintf(buffer, MAX_PATH, pszFormat, args...);
    return n >= 0 && n < MAX_PATH;
}

// The kind letters before the first and the last '.' of a file's own name.
struct KindLetters {
    std::optional<LogKind> first;
    std::optional<LogKind> last;
    char chFirst = 0;
};

KindLetters ReadKindLetters(const char* pszName) {
    KindLetters letters;
    const char* pFirstDot = std::strchr(pszName, '.');
    if (!pFirstDot || pFirstDot == pszName) {
        return letters;
    }
    letters.chFirst = pFirstDot[-1];
    letters.first = LogKindFromLetter(pFirstDot[-1]);
    letters.last = LogKindFromLetter(std::strrchr(pszName, '.')[-1]);
    return letters;
}

const char* FileNameOf(const char* pszPath) {
    const char* pSlash = std::strrchr(pszPath, '/');
    return pSlash ? pSlash + 1 : pszPath;
}

// Step 1: the kind letter, the file to repair and the names that do not depend on chance.
RepairStatus ParseLogPath(LPCSTR pszPath, WorkNames& names, LogKind& kind, int& nError) {
    if (!pszPath || !*pszPath) {
        return RepairStatus::NoKind;
    }
    if (!FormatName(names.szPath, "%s", pszPath)) {
        return RepairStatus::NameTooLong;
    }
    const KindLetters given = ReadKindLetters(FileNameOf(names.szPath));
    if (!given.first) {
        return RepairStatus::NoKind;
    }
    if (given.last && *given.last != *given.first) {
        return RepairStatus::KindMismatch;
    }
    kind = *given.first;
    names.chKind = given.chFirst;

    struct stat st {};
    if (lstat(pszPath, &st) == 0 && S_ISLNK(st.st_mode)) {
        char szTarget[PATH_MAX];
        if (!realpath(pszPath, szTarget)) {
            nError = errno;
            return RepairStatus::OpenFailed;
        }
        if (!FormatName(names.szPath, "%s", szTarget)) {
            return RepairStatus::NameTooLong;
        }
        const KindLetters target = ReadKindLetters(FileNameOf(names.szPath));
        if ((target.first && *target.first != kind) || (target.last && *target.last != kind)) {
            return RepairStatus::KindMismatch;
        }
    }

    const char* pSlash = std::strrchr(names.szPath, '/');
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
    char szLongest[MAX_PATH];
    if (!FormatName(szLongest, "%s/Tmp%05d_%05d%c.dat", names.szDirectory, INT_MIN, 32767,
                    names.chKind)) {
        return RepairStatus::NameTooLong;
    }
    return RepairStatus::Repaired;
}

RepairReport& Fail(RepairReport& report, const char* pszStep, DWORD dwError,
                   RepairStatus status = RepairStatus::Failed) {
    report.status = status;
    report.pszStep = pszStep;
    report.nError = static_cast<int>(dwError);
    return report;
}

// Errors that say the file system, or the kernel's link rules, allow no further name.
bool LinksImpossible(DWORD dwError) {
    return dwError == EPERM || dwError == ENOTSUP || dwError == EOPNOTSUPP || dwError == EMLINK ||
           dwError == EXDEV || dwError == ENOENT;
}

void Close(HANDLE& h) {
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
}

// A temporary name in the log's directory: "Tmp", the tick count, a drawn number, the kind
// letter and the extension. The number only makes a clash unlikely; callers draw again
// when the name is taken, and never replace what has it.
void DrawTempName(const WorkNames& names, char (&szName)[MAX_PATH], const char* pszExtension) {
    const int nTicks = static_cast<int>(GetTickCount());
    const char* pszDir = std::strcmp(names.szDirectory, "/") == 0 ? "" : names.szDirectory;
    if (!FormatName(szName, "%s/Tmp%05d_%05d%c%s", pszDir, nTicks, os::rand(), names.chKind,
                    pszExtension)) {
        szName[0] = '\0';  // cannot happen: the longest form was checked with the path
    }
}

class Repairer {
public:
    Repairer(LPCSTR pszPath, bool bDryRun) : m_pszPath(pszPath), m_bDryRun(bDryRun) {}
    Repairer(const Repairer&) = delete;
    Repairer& operator=(const Repairer&) = delete;
    ~Repairer() {
        Close(m_hNew);
        Close(m_hLog);
    }

    RepairReport Run() {
        int nError = 0;
        m_report.status = ParseLogPath(m_pszPath, m_names, m_report.kind, nError);
        if (m_report.status != RepairStatus::Repaired) {
            if (m_report.status == RepairStatus::OpenFailed) {
                Fail(m_report, "open", nError, RepairStatus::OpenFailed);
            }
            return m_report;
        }
        std::snprintf(m_report.szBackup, sizeof m_report.szBackup, "%s", m_names.szBackup);
        if (!OpenAndExclude() || !ReadLog()) {
            return m_report;
        }
        const std::vector<uint8_t> repaired =
            PlanRecords(m_report.kind, m_contents.pBytes.get(), m_contents.nSize, m_report);
        if (m_bDryRun) {
            m_report.status = RepairStatus::Planned;
            return m_report;
        }
        if (!m_report.bChanges) {
            m_report.status = RepairStatus::NothingToRepair;
            return m_report;
        }
        if (!os::CanReplaceFile(m_hLog)) {
            Fail(m_report, "replace the log (it is immutable or append-only)", GetLastError());
            return m_report;
        }
        os::srand(GetTickCount());
        if (!WriteNewLog(repaired) || !MakeBackup() || !Swap()) {
            PutBackupBack();
            return m_report;
        }
        Finish();
        return m_report;
    }

private:
    // Steps 2 and 3.
    bool OpenAndExclude() {
        for (int attempt = 0;; ++attempt) {
            m_hLog = CreateFileA(m_names.szPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            if (m_hLog == INVALID_HANDLE_VALUE) {
                Fail(m_report, "open", GetLastError(), RepairStatus::OpenFailed);
                return false;
            }
            if (m_bDryRun) {
                return true;  // a look changes nothing: it needs nobody kept out
            }
            if (!os::LockExclusive(m_hLog)) {
                const DWORD dwError = GetLastError();
                const bool bHeld = dwError == EWOULDBLOCK;
                Fail(m_report, "lock the log", dwError,
                     bHeld ? RepairStatus::Busy : RepairStatus::Failed);
                return false;
            }
            switch (os::TakeReadLease(m_hLog)) {
                case os::LeaseResult::Held:
                    m_bLease = true;
                    break;
                case os::LeaseResult::WriterOpen:
                    Fail(m_report, "keep writers out", EAGAIN, RepairStatus::WriterOpen);
                    return false;
                case os::LeaseResult::Unavailable:
                    m_report.bWritersUnchecked = true;
                    break;
            }
            if (os::PathNamesFile(m_names.szPath, m_hLog)) {
                return true;
            }
            const DWORD dwError = GetLastError();
            if (dwError != ESTALE || attempt > 0) {
                Fail(m_report, "the log was replaced by another program while it was opened",
                     dwError, RepairStatus::Interrupted);
                return false;
            }
            Close(m_hLog);  // replaced between the open and the lock: once more
            m_bLease = false;
            m_report.bWritersUnchecked = false;
        }
    }

    // Step 4.
    bool ReadLog() {
        int nError = 0;
        if (!ReadWholeLog(m_hLog, m_contents, nError, kMaxRepairBytes)) {
            const RepairStatus status = nError == EFBIG    ? RepairStatus::TooLarge
                                        : nError == ENOMEM ? RepairStatus::NoMemory
                                                           : RepairStatus::ReadFailed;
            Fail(m_report, "read", nError, status);
            return false;
        }
        if (m_contents.nDelivered != m_contents.nSize) {
            Fail(m_report, "the log shrank while it was read", 0, RepairStatus::Interrupted);
            return false;
        }
        return true;
    }

    // A new private file in the log's directory with the log's identity and the given
    // contents, flushed; unnamed where the file system allows it.
    bool WriteNewFile(const uint8_t* pBytes, size_t nBytes, HANDLE& h, char (&szName)[MAX_PATH],
                      const char* pszStep) {
        szName[0] = '\0';
        h = os::CreateUnnamedFile(m_names.szDirectory);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == EOPNOTSUPP) {
            h = CreateNamedPrivateFile(szName);
        }
        if (h == INVALID_HANDLE_VALUE) {
            Fail(m_report, pszStep, GetLastError());
            return false;
        }
        DWORD dwWritten = 0;
        if (!WriteFile(h, pBytes, static_cast<DWORD>(nBytes), &dwWritten, nullptr) ||
            !os::CopyFileIdentity(m_hLog, h) || !FlushFileBuffers(h)) {
            Fail(m_report, pszStep, GetLastError());
            Close(h);
            if (szName[0]) {
                DeleteFileA(szName);
                szName[0] = '\0';
            }
            return false;
        }
        return true;
    }

    // Where the file system makes no unnamed files: a private file under a fresh temporary
    // name, never one that exists.
    HANDLE CreateNamedPrivateFile(char (&szName)[MAX_PATH]) {
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            DrawTempName(m_names, szName, ".dat");
            const HANDLE h = os::CreatePrivateFile(szName);
            if (h != INVALID_HANDLE_VALUE) {
                return h;
            }
            if (GetLastError() != EEXIST) {
                break;
            }
        }
        szName[0] = '\0';
        return INVALID_HANDLE_VALUE;
    }

    // Gives the open file h a fresh temporary name, unless it has one already.
    bool NameFile(HANDLE h, char (&szName)[MAX_PATH], const char* pszExtension) {
        if (szName[0]) {
            return true;
        }
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            DrawTempName(m_names, szName, pszExtension);
            if (os::LinkOpenFile(h, szName)) {
                return true;
            }
            if (GetLastError() != EEXIST) {
                break;
            }
        }
        szName[0] = '\0';
        return false;
    }

    // Step 6. The new log is locked like the former one: a second repair that opens it
    // the moment it is swapped in, while it is still open here, is told a repair runs.
    bool WriteNewLog(const std::vector<uint8_t>& repaired) {
        if (!WriteNewFile(repaired.data(), repaired.size(), m_hNew, m_szNewName,
                          "write the new log")) {
            return false;
        }
        if (!os::LockExclusive(m_hNew)) {
            Fail(m_report, "lock the new log", GetLastError());
            return false;
        }
        return true;
    }

    // Step 7.
    bool MakeBackup() {
        struct stat st {};
        if (lstat(m_names.szBackup, &st) == 0) {
            if (!KeepEarlierBackup()) {
                return false;
            }
        }
        if (!NameFile(m_hLog, m_szTempBackup, ".bak")) {
            if (!LinksImpossible(GetLastError())) {
                Fail(m_report, "link the backup", GetLastError());
                return false;
            }
            // The locked file's contents are in memory, read whole: copy those.
            HANDLE hCopy = INVALID_HANDLE_VALUE;
            const bool bWritten = WriteNewFile(m_contents.pBytes.get(), m_contents.nSize, hCopy,
                                               m_szTempBackup, "copy the backup");
            const bool bNamed = bWritten && NameFile(hCopy, m_szTempBackup, ".bak");
            if (bWritten && !bNamed) {
                Fail(m_report, "name the backup", GetLastError());
            }
            Close(hCopy);
            if (!bNamed) {
                return false;
            }
        }
        if (!MoveFileExA(m_szTempBackup, m_names.szBackup, MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, "rename the backup", GetLastError());
            return false;
        }
        m_szTempBackup[0] = '\0';
        m_bBackupReplaced = true;
        if (!os::SyncDirectory(m_names.szDirectory)) {
            Fail(m_report, "sync the directory", GetLastError());
            return false;
        }
        return true;
    }

    // A hard link keeps the earlier backup at its name meanwhile; where links are
    // impossible it moves aside instead.
    bool KeepEarlierBackup() {
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            DrawTempName(m_names, m_szKept, ".old");
            if (CreateHardLinkA(m_szKept, m_names.szBackup, nullptr)) {
                m_keep = Keep::Linked;
                return true;
            }
            const DWORD dwError = GetLastError();
            if (dwError == EEXIST) {
                continue;
            }
            if (LinksImpossible(dwError) &&
                MoveFileExA(m_names.szBackup, m_szKept, MOVEFILE_REPLACE_EXISTING)) {
                m_keep = Keep::Moved;
                return true;
            }
            break;
        }
        Fail(m_report, "keep the earlier backup", GetLastError());
        m_szKept[0] = '\0';
        return false;
    }

    // Step 8.
    bool Swap() {
        if (m_bLease && !os::LeaseIntact(m_hLog)) {
            Fail(m_report, "a program opened the log for writing", GetLastError(),
                 RepairStatus::Interrupted);
            return false;
        }
        if (!os::PathNamesFile(m_names.szPath, m_hLog)) {
            const DWORD dwError = GetLastError();
            if (dwError == ESTALE) {
                Fail(m_report, "the log was replaced by another program", dwError,
                     RepairStatus::Interrupted);
            } else {
                Fail(m_report, "find the log again", dwError);
            }
            return false;
        }
        if (!NameFile(m_hNew, m_szNewName, ".dat")) {
            Fail(m_report, "name the new log", GetLastError());
            return false;
        }
        if (!MoveFileExA(m_szNewName, m_names.szPath, MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, "replace the log", GetLastError());
            DeleteFileA(m_szNewName);
            return false;
        }
        m_szNewName[0] = '\0';
        // A writer that opened the log during the rename is held at the former file, now
        // the backup: put that back at the path, where its records belong.
        if (m_bLease && !os::LeaseIntact(m_hLog)) {
            char szFormer[MAX_PATH] = "";
            if (NameFile(m_hLog, szFormer, ".dat")) {
                if (MoveFileExA(szFormer, m_names.szPath, MOVEFILE_REPLACE_EXISTING)) {
                    Fail(m_report, "a program opened the log for writing", EAGAIN,
                         RepairStatus::Interrupted);
                    return false;
                }
                DeleteFileA(szFormer);
            }
        }
        return true;
    }

    // Step 9.
    void Finish() {
        m_report.status = RepairStatus::Repaired;
        if (!os::SyncDirectory(m_names.szDirectory)) {
            m_report.status = RepairStatus::NotDurable;
            m_report.pszStep = "sync the directory";
            m_report.nError = static_cast<int>(GetLastError());
        }
        if (m_keep != Keep::None) {
            DeleteFileA(m_szKept);
        }
    }

    // After a failure up to the swap: no temporary name stays, the earlier backup is back.
    void PutBackupBack() {
        if (m_szNewName[0]) {
            DeleteFileA(m_szNewName);
        }
        if (m_szTempBackup[0]) {
            DeleteFileA(m_szTempBackup);
        }
        if (m_bBackupReplaced || m_keep == Keep::Moved) {
            if (m_keep != Keep::None) {
                MoveFileExA(m_szKept, m_names.szBackup, MOVEFILE_REPLACE_EXISTING);
            } else {
                DeleteFileA(m_names.szBackup);
            }
        } else if (m_keep == Keep::Linked) {
            DeleteFileA(m_szKept);
        }
        if (m_bBackupReplaced) {
            os::SyncDirectory(m_names.szDirectory);
        }
    }

    enum class Keep { None, Linked, Moved };

    LPCSTR m_pszPath;
    bool m_bDryRun;
    WorkNames m_names{};
    RepairReport m_report;
    HANDLE m_hLog = INVALID_HANDLE_VALUE;
    HANDLE m_hNew = INVALID_HANDLE_VALUE;
    bool m_bLease = false;
    LogContents m_contents;
    char m_szNewName[MAX_PATH] = "";     // the new log's name, while it has a temporary one
    char m_szTempBackup[MAX_PATH] = "";  // the backup's name until it is renamed over .bak
    char m_szKept[MAX_PATH] = "";        // where the earlier backup is kept meanwhile
    Keep m_keep = Keep::None;
    bool m_bBackupReplaced = false;
};

}  // namespace

int CompareRecordTimes(const void* pRecord1, const void* pRecord2) {
    const int32_t t1 = ReadLogTime(static_cast<const uint8_t*>(pRecord1));
    const int32_t t2 = ReadLogTime(static_cast<const uint8_t*>(pRecord2));
    return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
}

RepairReport RepairLogFile(LPCSTR pszPath, bool bDryRun) {
    // Only the planning allocates, and it runs before anything is written.
    try {
        return Repairer(pszPath, bDryRun).Run();
    } catch (const std::bad_alloc&) {
        RepairReport report;
        Fail(report, "repair", ENOMEM, RepairStatus::NoMemory);
        return report;
    }
}
