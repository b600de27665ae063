// The repair replaces a log so that it either completes, with the former contents kept in
// the backup, or changes nothing at all (the log, the earlier backup, no file left behind),
// whatever other programs, users and repairs do meanwhile, and whenever it is stopped:
//
//  1. Tell the kind from the name the user gave (the letter before the first '.' of the
//     file's name; a different kind letter before its last '.' leaves the file alone).
//     Links are resolved, in the folders too: the file reached is repaired in its own
//     directory, with its backup beside it, and the links stay. The file reached must carry
//     the link's kind letter in its own name, and every link on the way must be owned by
//     root or by the file's owner, or the file is left alone: a link must not turn a repair
//     run by somebody else against a file that is not a log. Build every work name; a name
//     that does not fit leaves the file alone.
//  2. Open the log for reading with a shared lock, which a writer's lock refuses; a link
//     put in its place meanwhile does not open.
//  3. Keep others out to the end: an exclusive flock (a second repair refuses) and a read
//     lease (refused while a program has the log open for writing; a writer that opens it
//     later is let in at once, and the repair gives way). Then the path must still name the
//     opened file; if it does not, start over once.
//  4. Look for what an interrupted repair of this log left under the work names, which
//     only a repair uses. A leftover is trusted only as a regular file of the log's owner
//     with no names beyond those the repair gives it. The backup's name holds a file or a
//     link, or the log is left alone. Finish what swapped the log in, undo what did not.
//  5. Read the log whole. 2 GiB and more is refused before reading; a file that shrank
//     meanwhile ends the repair.
//  6. In memory: order the records by time, move summary times back to the start of their
//     period, keep one record per time (the earliest of its period). A log that this
//     leaves byte for byte as it is ends the repair here, untouched.
//  7. Write the new log as an unnamed file in the log's directory: first given the log's
//     owner and group (a repair that cannot, by somebody else, is refused), private
//     (0600) until it has the log's mode, access list and attributes; flush it, and lock
//     it as in step 3.
//  8. Keep the earlier backup under its work name (a hard link); link the opened log (or
//     write a flushed copy of what was read) to the backup's work name and rename that
//     over the backup; sync the directory.
//  9. Name the new log and, while the lease holds and the path still names the opened
//     log, exchange the two in one step (a rename over the path where the file system
//     cannot exchange): the path never lacks a file. What came out must be the opened log,
//     and no writer may have knocked meanwhile; otherwise the former log goes back.
// 10. Remove the former log's work name, sync the directory, drop the kept earlier backup.
//
// When a step up to 9 fails, or a stop is asked for before the swap, the new log and every
// work name go, the earlier backup is put back, and the log is as it was.
//
// The work names derive from the log's own name (for abc_M.dat: .abc_M.dat.new for the
// new log and, after an exchange, the former one; .abc_M.dat.bak.new for the backup until
// it is renamed; .abc_M.dat.bak.old for the earlier backup kept aside). They are hidden and
// end in no kind letter, so no program that loads logs takes them for one, and the next
// repair can tell what a stopped one left.

#include "datalog/LogRepair.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "datalog/LogFile.h"
#include "datalog/RepairPlan.h"
#include "platform/os/Exclusion.h"
#include "platform/os/Files.h"
#include "platform/os/Signals.h"

namespace {

// The record count is a signed 32-bit number.
constexpr uint64_t kMaxRepairBytes = 0x7FFFFFFFu;

using PathBuffer = char[kMaxPathBytes];

struct WorkNames {
    PathBuffer szGiven;  // the path as the user gave it
    PathBuffer szPath;   // the file repaired: the given path, or where its links lead
    PathBuffer szDirectory;
    PathBuffer szBackup;
    PathBuffer szNew;        // the new log until the swap; the former one after an exchange
    PathBuffer szBackupNew;  // the backup until it is renamed over szBackup
    PathBuffer szBackupOld;  // the earlier backup, kept until the repair has completed
    os::LinkWalk links;
};

template <typename... Args>
bool FormatName(char (&buffer)[kMaxPathBytes], const char* pszFormat, Args... args) {
    const int n = std::snprintf(buffer, kMaxPathBytes, pszFormat, args...);
    return n >= 0 && n < kMaxPathBytes;
}

// The kind letters before the first and the last '.' of a file's own name.
struct KindLetters {
    std::optional<LogKind> first;
    std::optional<LogKind> last;
};

KindLetters ReadKindLetters(const char* pszName) {
    KindLetters letters;
    const char* pFirstDot = std::strchr(pszName, '.');
    if (!pFirstDot || pFirstDot == pszName) {
        return letters;
    }
    letters.first = LogKindFromLetter(pFirstDot[-1]);
    letters.last = LogKindFromLetter(std::strrchr(pszName, '.')[-1]);
    return letters;
}

const char* FileNameOf(const char* pszPath) {
    const char* pSlash = os::FindLastSeparator(pszPath);
    return pSlash ? pSlash + 1 : pszPath;
}

// Step 1: the kind letter, the file to repair and every work name.
RepairStatus ParseLogPath(LPCSTR pszPath, WorkNames& names, LogKind& kind, int& nError) {
    if (!pszPath || !*pszPath) {
        return RepairStatus::NoKind;
    }
    if (!FormatName(names.szGiven, "%s", pszPath)) {
        return RepairStatus::NameTooLong;
    }
    const KindLetters given = ReadKindLetters(FileNameOf(names.szGiven));
    if (!given.first) {
        return RepairStatus::NoKind;
    }
    if (given.last && *given.last != *given.first) {
        return RepairStatus::KindMismatch;
    }
    kind = *given.first;

    if (!os::ResolveLinks(pszPath, names.szPath, sizeof names.szPath, names.links)) {
        nError = static_cast<int>(GetLastError());
        return nError == ENAMETOOLONG ? RepairStatus::NameTooLong : RepairStatus::OpenFailed;
    }
    if (names.links.nLinks == 0) {
        std::strcpy(names.szPath, names.szGiven);  // the user's own spelling in every message
    } else {
        // Judged by the name at the end of the chain, which is what gets rewritten.
        const KindLetters target = ReadKindLetters(FileNameOf(names.szPath));
        if (!target.first || *target.first != kind || (target.last && *target.last != kind)) {
            return RepairStatus::LinkNotLog;
        }
    }

    const char* pSlash = os::FindLastSeparator(names.szPath);
    const char* pszName = pSlash ? pSlash + 1 : names.szPath;
    if (!pSlash) {
        std::strcpy(names.szDirectory, ".");
    } else if (pSlash == names.szPath) {
        std::strcpy(names.szDirectory, "/");
    } else {
        const size_t n = static_cast<size_t>(pSlash - names.szPath);
        std::memcpy(names.szDirectory, names.szPath, n);
        names.szDirectory[n] = '\0';
    }
    const char* pszDir = pSlash == names.szPath ? "" : names.szDirectory;  // no "//" at the root
    const bool bFits = FormatName(names.szBackup, "%s.bak", names.szPath) &&
                       FormatName(names.szNew, "%s/.%s.new", pszDir, pszName) &&
                       FormatName(names.szBackupNew, "%s/.%s.bak.new", pszDir, pszName) &&
                       FormatName(names.szBackupOld, "%s/.%s.bak.old", pszDir, pszName);
    return bFits ? RepairStatus::Repaired : RepairStatus::NameTooLong;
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

// Writes a few MiB per call: a writer's knock on the lease is answered between two calls,
// not after the whole of a large log.
bool WriteInPieces(HANDLE h, const uint8_t* pBytes, size_t nBytes) {
    constexpr size_t kPiece = size_t{4} << 20;
    size_t nAt = 0;
    do {
        const DWORD dwAsked = static_cast<DWORD>(std::min(nBytes - nAt, kPiece));
        DWORD dwWritten = 0;
        if (!WriteFile(h, pBytes + nAt, dwAsked, &dwWritten, nullptr)) {
            return false;
        }
        nAt += dwAsked;
    } while (nAt < nBytes);
    return true;
}

// The facts of a name, or nothing when there is no such name; false on another error.
bool LookAt(LPCSTR pszPath, std::optional<os::FileFacts>& facts) {
    os::FileFacts found;
    if (os::GetNameFacts(pszPath, found)) {
        facts = found;
        return true;
    }
    facts.reset();
    return GetLastError() == ENOENT;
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
        if (!OpenAndExclude() || !SettleLeftovers() || !ReadLog() ||
            (!m_bDryRun && !MayGoOn())) {  // a writer that knocked meanwhile goes first
            return m_report;
        }
        RepairPlan repaired;
        PlanRecords(m_report.kind, m_contents.pBytes.get(), m_contents.nSize, m_report, repaired);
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
        // Past a file-size limit a write must fail, not end the process half way.
        const os::FileSizeLimitAsError sizeLimit;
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
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (m_hLog == INVALID_HANDLE_VALUE) {
                Fail(m_report, "open", GetLastError(), RepairStatus::OpenFailed);
                return false;
            }
            if (!os::GetFileFacts(m_hLog, m_log)) {
                Fail(m_report, "open", GetLastError(), RepairStatus::OpenFailed);
                return false;
            }
            for (int i = 0; i < m_names.links.nLinks; ++i) {
                const uint32_t nOwner = m_names.links.owners[i];
                if (nOwner != 0 && nOwner != m_log.nOwner) {
                    Fail(m_report, "follow the link", EPERM, RepairStatus::ForeignLink);
                    return false;
                }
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
            switch (os::KeepWritersOut(m_hLog)) {
                case os::WritersResult::Held:
                    m_bLease = true;
                    break;
                case os::WritersResult::WriterOpen:
                    Fail(m_report, "keep writers out", EAGAIN, RepairStatus::WriterOpen);
                    return false;
                case os::WritersResult::Unavailable:
                    m_report.bWritersUnchecked = true;
                    break;
            }
            // The name given, links and all, and the name resolved must both lead here.
            if (os::PathNamesFile(m_names.szGiven, m_hLog) &&
                os::PathNamesFile(m_names.szPath, m_hLog, /*bFollowLinks=*/false)) {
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

    // A leftover is trusted as a regular file of the log's owner that has no name but its
    // work name, or that is the log or the backup under one more name.
    bool Trusted(const os::FileFacts& facts) const {
        const bool bKnown = os::SameFile(facts, m_log) || (m_bak && os::SameFile(facts, *m_bak));
        return facts.type == os::FileType::Regular && facts.nOwner == m_log.nOwner &&
               (facts.nLinks == 1 || bKnown);
    }

    // Step 4.
    bool SettleLeftovers() {
        std::optional<os::FileFacts> fresh;
        std::optional<os::FileFacts> backupNew;
        std::optional<os::FileFacts> backupOld;
        if (!LookAt(m_names.szBackup, m_bak) || !LookAt(m_names.szNew, fresh) ||
            !LookAt(m_names.szBackupNew, backupNew) || !LookAt(m_names.szBackupOld, backupOld)) {
            Fail(m_report, "look for what an earlier repair left", GetLastError());
            return false;
        }
        if (m_bak && m_bak->type != os::FileType::Regular && m_bak->type != os::FileType::Link) {
            Fail(m_report, "keep the backup",
                 m_bak->type == os::FileType::Directory ? EISDIR : ENODEV,
                 RepairStatus::BackupNotFile);
            return false;
        }
        const std::pair<const std::optional<os::FileFacts>&, const char*> leftovers[] = {
            {fresh, m_names.szNew},
            {backupNew, m_names.szBackupNew},
            {backupOld, m_names.szBackupOld}};
        for (const auto& [facts, pszName] : leftovers) {
            if (!facts) {
                continue;
            }
            ++m_report.nLeftovers;
            if (!Trusted(*facts)) {
                std::snprintf(m_report.szLeftover, sizeof m_report.szLeftover, "%s", pszName);
                Fail(m_report, "trust what an earlier repair left", EPERM, RepairStatus::Leftover);
                return false;
            }
        }
        if (m_report.nLeftovers == 0) {
            return true;
        }
        // The stopped repair had swapped the log in unless its backup is still a name of
        // the log at the path, its new log still waits under the work name (after an
        // exchange that name is the former log's, a second name of the backup), its backup
        // was not yet renamed, or the earlier backup is aside with nothing else in its place.
        const auto IsBackup = [&](const std::optional<os::FileFacts>& facts) {
            return facts && m_bak && os::SameFile(*facts, *m_bak);
        };
        const bool bPending = IsBackup(std::optional<os::FileFacts>(m_log)) ||
                              (fresh && !IsBackup(fresh)) || backupNew ||
                              (backupOld && (!m_bak || IsBackup(backupOld)));
        const bool bSwapped = !bPending;
        if (m_bDryRun) {
            m_report.recovery = Recovery::Found;
            return true;
        }
        bool bDone = true;
        const auto Remove = [&](const std::optional<os::FileFacts>& facts, LPCSTR pszName) {
            if (facts && !DeleteFileA(pszName) && GetLastError() != ENOENT) {
                bDone = false;
            }
        };
        Remove(backupNew, m_names.szBackupNew);
        Remove(fresh, m_names.szNew);
        if (bSwapped || IsBackup(backupOld)) {
            Remove(backupOld, m_names.szBackupOld);
        } else if (backupOld &&
                   !MoveFileExA(m_names.szBackupOld, m_names.szBackup, MOVEFILE_REPLACE_EXISTING)) {
            bDone = false;
        }
        if (!bDone || !os::SyncDirectory(m_names.szDirectory)) {
            Fail(m_report, "settle what an earlier repair left", GetLastError());
            return false;
        }
        m_report.recovery = bSwapped ? Recovery::Finished : Recovery::Undone;
        if (!LookAt(m_names.szBackup, m_bak) || !os::GetFileFacts(m_hLog, m_log)) {
            Fail(m_report, "look at the backup", GetLastError());
            return false;
        }
        return true;
    }

    // Step 5.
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
        const bool bBackupIsLog = m_bak && os::SameFile(*m_bak, m_log);
        m_report.nLogNames = m_log.nLinks - (bBackupIsLog ? 1 : 0);
        return true;
    }

    // False, with the report filled, when a writer knocked or a stop was asked for: the
    // repair gives way before it changes anything more.
    bool MayGoOn() {
        if (os::StopRequested()) {
            Fail(m_report, "stopped on request", EINTR, RepairStatus::Stopped);
            return false;
        }
        if (m_bLease && !os::WritersStayedOut(m_hLog)) {
            Fail(m_report, "a program opened the log for writing", GetLastError(),
                 RepairStatus::Interrupted);
            return false;
        }
        return true;
    }

    // A new private file in the log's directory with the log's identity and the given
    // contents, flushed; unnamed where the file system allows it, else under szName.
    bool WriteNewFile(const uint8_t* pBytes, size_t nBytes, HANDLE& h, LPCSTR pszName, bool& bNamed,
                      const char* pszStep) {
        return WriteNewFile(
            [&](const PieceSink& sink) { return sink(pBytes, nBytes); }, h, pszName, bNamed,
            pszStep);
    }
    bool WriteNewFile(const std::function<bool(const PieceSink&)>& emit, HANDLE& h, LPCSTR pszName,
                      bool& bNamed, const char* pszStep) {
        bNamed = false;
        h = os::CreateUnnamedFile(m_names.szDirectory);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == EOPNOTSUPP) {
            h = os::CreatePrivateFile(pszName);
            bNamed = h != INVALID_HANDLE_VALUE;
        }
        if (h == INVALID_HANDLE_VALUE) {
            Fail(m_report, pszStep, GetLastError());
            return false;
        }
        // Somebody else's log would become the repairer's: only its owner or root repairs.
        bool bWritten = os::CopyFileOwner(m_hLog, h);
        if (!bWritten && GetLastError() == EPERM) {
            Fail(m_report, "give the new log the log's owner", EPERM, RepairStatus::NotOwner);
        } else {
            bWritten = bWritten &&
                       emit([&](const uint8_t* p, size_t n) { return WriteInPieces(h, p, n); }) &&
                       os::CopyFileIdentity(m_hLog, h) && FlushFileBuffers(h);
            if (!bWritten) {
                Fail(m_report, pszStep, GetLastError());
            }
        }
        if (!bWritten) {
            Close(h);
            if (bNamed) {
                DeleteFileA(pszName);
                bNamed = false;
            }
        }
        return bWritten;
    }

    // Step 7. The new log is locked like the former one: a second repair that opens it
    // the moment it is swapped in, while it is still open here, is told a repair runs.
    bool WriteNewLog(const RepairPlan& repaired) {
        const auto emit = [&](const PieceSink& sink) { return repaired.Emit(sink); };
        if (!MayGoOn() ||
            !WriteNewFile(emit, m_hNew, m_names.szNew, m_bNewNamed, "write the new log")) {
            return false;
        }
        if (!os::LockExclusive(m_hNew)) {
            Fail(m_report, "lock the new log", GetLastError());
            return false;
        }
        return true;
    }

    // Step 8.
    bool MakeBackup() {
        if (!MayGoOn()) {
            return false;
        }
        if (!LookAt(m_names.szBackup, m_bak)) {
            Fail(m_report, "look at the backup", GetLastError());
            return false;
        }
        if (m_bak && os::SameFile(*m_bak, m_log)) {
            // The backup's name is already the log's second name: it keeps the former
            // contents once the new log takes the path.
            m_bBackupLinked = true;
            return true;
        }
        if (m_bak && !KeepEarlierBackup()) {
            return false;
        }
        if (os::LinkOpenFile(m_hLog, m_names.szBackupNew)) {
            m_bBackupLinked = true;
        } else {
            if (!LinksImpossible(GetLastError())) {
                Fail(m_report, "link the backup", GetLastError());
                return false;
            }
            // The locked file's contents are in memory, read whole: copy those.
            HANDLE hCopy = INVALID_HANDLE_VALUE;
            bool bNamed = false;
            const bool bWritten = WriteNewFile(m_contents.pBytes.get(), m_contents.nSize, hCopy,
                                               m_names.szBackupNew, bNamed, "copy the backup");
            bNamed = bNamed || (bWritten && os::LinkOpenFile(hCopy, m_names.szBackupNew));
            if (bWritten && !bNamed) {
                Fail(m_report, "name the backup", GetLastError());
            }
            Close(hCopy);
            if (!bNamed) {
                return false;
            }
        }
        m_bBackupNewNamed = true;
        if (!MoveFileExA(m_names.szBackupNew, m_names.szBackup, MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, "rename the backup", GetLastError());
            return false;
        }
        m_bBackupNewNamed = false;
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
        if (CreateHardLinkA(m_names.szBackupOld, m_names.szBackup, nullptr)) {
            m_keep = Keep::Linked;
            return true;
        }
        if (LinksImpossible(GetLastError()) &&
            MoveFileExA(m_names.szBackup, m_names.szBackupOld, MOVEFILE_REPLACE_EXISTING)) {
            m_keep = Keep::Moved;
            return true;
        }
        Fail(m_report, "keep the earlier backup", GetLastError());
        return false;
    }

    // The former log back at the path after an exchange, for a failure found after it.
    // False when it cannot go back: the exchange then stands, and the repair completes.
    bool ExchangeBack() {
        if (os::ExchangeFiles(m_names.szNew, m_names.szPath)) {
            m_bExchanged = false;
        }
        return !m_bExchanged;
    }

    // Step 9.
    bool Swap() {
        if (!MayGoOn()) {
            return false;
        }
        if (!os::PathNamesFile(m_names.szPath, m_hLog, /*bFollowLinks=*/false)) {
            const DWORD dwError = GetLastError();
            if (dwError == ESTALE) {
                Fail(m_report, "the log was replaced by another program", dwError,
                     RepairStatus::Interrupted);
            } else {
                Fail(m_report, "find the log again", dwError);
            }
            return false;
        }
        if (!m_bNewNamed) {
            if (!os::LinkOpenFile(m_hNew, m_names.szNew)) {
                Fail(m_report, "name the new log", GetLastError());
                return false;
            }
            m_bNewNamed = true;
        }
        // A writer that knocks from the last look on waits until the exchange is looked at.
        const os::WritersWait wait;
        if (!MayGoOn()) {
            return false;
        }
        // Only where the backup is the former log itself can the name that the exchange
        // leaves it under be told apart by a later repair.
        if (m_bBackupLinked && os::ExchangeFiles(m_names.szNew, m_names.szPath)) {
            m_bExchanged = true;
            m_bFormerAtNew = true;
            // What came out must be the opened log: a file renamed over the path at the
            // last moment goes back, and so does the former log for a writer that knocked.
            if (!os::PathNamesFile(m_names.szNew, m_hLog, /*bFollowLinks=*/false)) {
                const DWORD dwError = GetLastError();
                if (ExchangeBack()) {
                    Fail(m_report, "the log was replaced by another program", dwError,
                         RepairStatus::Interrupted);
                    return false;
                }
                m_bFormerAtNew = false;  // not ours to remove
            } else if (m_bLease && !os::WritersStayedOut(m_hLog)) {
                const DWORD dwError = GetLastError();
                if (ExchangeBack()) {
                    Fail(m_report, "a program opened the log for writing", dwError,
                         RepairStatus::Interrupted);
                    return false;
                }
            }
            return true;
        }
        if (m_bBackupLinked && GetLastError() != EOPNOTSUPP) {
            return FailSwap();
        }
        if (!MoveFileExA(m_names.szNew, m_names.szPath, MOVEFILE_REPLACE_EXISTING)) {
            return FailSwap();
        }
        m_bNewNamed = false;
        // A writer that opened the log during the rename holds the former file, now the
        // backup: put that back at the path, where its records belong.
        if (m_bLease && !os::WritersStayedOut(m_hLog)) {
            if (os::LinkOpenFile(m_hLog, m_names.szNew)) {
                if (MoveFileExA(m_names.szNew, m_names.szPath, MOVEFILE_REPLACE_EXISTING)) {
                    Fail(m_report, "a program opened the log for writing", EAGAIN,
                         RepairStatus::Interrupted);
                    return false;
                }
                DeleteFileA(m_names.szNew);
            }
        }
        return true;
    }

    bool FailSwap() {
        const DWORD dwError = GetLastError();
        if (dwError == EBUSY) {
            Fail(m_report, "replace the log", dwError, RepairStatus::MountPoint);
        } else {
            Fail(m_report, "replace the log", dwError);
        }
        return false;
    }

    // Step 10.
    void Finish() {
        m_report.status = RepairStatus::Repaired;
        if (m_bExchanged && m_bFormerAtNew) {
            DeleteFileA(m_names.szNew);  // the former log's work name; the backup keeps it
        }
        if (!os::SyncDirectory(m_names.szDirectory)) {
            m_report.status = RepairStatus::NotDurable;
            m_report.pszStep = "sync the directory";
            m_report.nError = static_cast<int>(GetLastError());
        }
        if (m_keep != Keep::None) {
            DeleteFileA(m_names.szBackupOld);
        }
    }

    // After a failure up to the swap: no work name stays, the earlier backup is back.
    void PutBackupBack() {
        if (m_bNewNamed && !m_bExchanged) {
            DeleteFileA(m_names.szNew);
        }
        if (m_bBackupNewNamed) {
            DeleteFileA(m_names.szBackupNew);
        }
        if (m_bBackupReplaced || m_keep == Keep::Moved) {
            if (m_keep != Keep::None) {
                MoveFileExA(m_names.szBackupOld, m_names.szBackup, MOVEFILE_REPLACE_EXISTING);
            } else {
                DeleteFileA(m_names.szBackup);
            }
        } else if (m_keep == Keep::Linked) {
            DeleteFileA(m_names.szBackupOld);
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
    os::FileFacts m_log;                 // the opened log
    std::optional<os::FileFacts> m_bak;  // what the backup's name holds, if anything
    bool m_bLease = false;
    LogContents m_contents;
    bool m_bNewNamed = false;        // the new log has its work name
    bool m_bBackupNewNamed = false;  // the backup waits under its work name
    bool m_bBackupLinked = false;    // the backup is the former log itself, not a copy
    bool m_bBackupReplaced = false;  // the backup's name holds the former log
    bool m_bExchanged = false;       // the new log is at the path
    bool m_bFormerAtNew = false;     // and the former log at szNew
    Keep m_keep = Keep::None;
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
