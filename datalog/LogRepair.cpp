// The repair replaces a log so that it either completes, with the former contents kept in
// the backup, or changes nothing at all (the log, the earlier backup, no file left behind),
// whatever other programs, users and repairs do meanwhile, and whenever it is stopped:
//
//  1. Tell the kind from the name the user gave: the letter before the first '.' of the
//     file's name, which must be the letter before the last '.' of the whole path (the
//     listing's rule); a name ending in ".bak" is a backup, never a log. Resolve the log's
//     folder once, component by component, into a held folder: every later step names its
//     files relative to it, so renaming folders meanwhile cannot send any of them
//     elsewhere. A link on the way is followed only to a file whose own name is a log of
//     the link's kind, and every link must be owned by root or by the file's owner.
//  2. Open the log for reading with a shared lock, which a writer's lock refuses; a link
//     put in its place meanwhile does not open.
//  3. Keep others out to the end: an exclusive flock (a second repair refuses) and a read
//     lease (refused while a program has the log open for writing; a writer that opens it
//     later is let in at once, and the repair gives way). Then the name must still be the
//     opened file; if it is not, start over once.
//  4. Look for what an interrupted repair of this log left under the work names, which
//     only a repair uses. A leftover is trusted only as a regular file of the log's owner
//     with no names beyond those the repair gives it; any other file under a work name is
//     somebody else's, never touched, and the repair takes the next name of that family.
//     Finish what swapped the log in, undo what did not.
//  5. Read the log whole, if the memory for it and its plan is there. 2 GiB and more is
//     refused before reading; a file that shrank meanwhile ends the repair.
//  6. In memory: order the records by time, move summary times back to the start of their
//     period, keep one record per time (the earliest of its period). A log that this
//     leaves byte for byte as it is ends the repair here, untouched.
//  7. Write the new log as an unnamed file in the folder: first given the log's owner and
//     group (a repair that cannot, by somebody else, is refused), private (0600) until it
//     has the log's mode, access list and attributes; flush it in pieces, and lock it as in
//     step 3.
//  8. Keep the earlier backup under its work name (a hard link); link the opened log (or
//     write a flushed copy of what was read) to the backup's work name and rename that
//     over the backup; sync the folder.
//  9. Name the new log and, while the lease holds and the name is still the opened log,
//     exchange the two in one step (a rename over the log where the file system cannot
//     exchange, or has no links to keep the former log by): the log's name never lacks a
//     file. What came out must be the opened log; otherwise it goes back.
// 10. Take in what a writer put into the former log during the swap: wait (a bounded time)
//     until it has closed the file, read what it added through the descriptor still held,
//     and run the plan again over the log with those records, as a further round that
//     keeps the backup. What cannot be taken in is kept in a file of its own that no
//     repair replaces (NAME.late), never lost.
// 11. Remove the former log's work name, sync the folder, drop the kept earlier backup; a
//     name that cannot be removed is reported, and the next repair removes it.
//
// When a step up to 9 fails, or a stop is asked for before the swap, the new log and every
// work name go, the earlier backup is put back, and the log is as it was. A terminal's stop
// (Ctrl+Z) before the swap does the same, stops the process, and starts over when it is
// continued.
//
// The work names derive from the log's own name (for abc_M.dat: .abc_M.dat.new for the
// new log and, after an exchange, the former one; .abc_M.dat.bak.new for the backup until
// it is renamed; .abc_M.dat.bak.old for the earlier backup kept aside), then .1 to .9 where
// another user's file holds a name. They are hidden and end in no kind letter, so no
// program that loads logs takes them for one. A name too long for them is shortened to its
// first bytes, with its dots made '_', and a hash of the whole: no log's work names can be
// another's.

#include "datalog/LogRepair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "datalog/LogFile.h"
#include "datalog/RepairPlan.h"
#include "platform/os/Exclusion.h"
#include "platform/os/Files.h"
#include "platform/os/Folder.h"
#include "platform/os/Signals.h"

namespace {

// The record count is a signed 32-bit number.
constexpr uint64_t kMaxRepairBytes = 0x7FFFFFFFu;

// The longest name a folder holds, and what is appended to make the backup's.
constexpr size_t kNameMax = 255;
constexpr char kBackupSuffix[] = ".bak";
constexpr size_t kMaxLogName = kNameMax - (sizeof kBackupSuffix - 1);

// Work names: their families, and how many further names each has for when another user's
// file holds one.
enum Family { kNew, kBackupNew, kBackupOld, kFamilies };
constexpr const char* kFamilySuffix[kFamilies] = {".new", ".bak.new", ".bak.old"};
constexpr int kFurtherNames = 9;
// A shortened work name keeps this much of the log's name.
constexpr size_t kShortPrefix = 200;

// Rounds of taking in what writers added during a swap, and how long a round waits for a
// writer that got into the former log to close it.
constexpr int kMaxRounds = 4;
constexpr auto kWriterCloseWait = std::chrono::seconds(5);
constexpr auto kWriterCloseLook = std::chrono::milliseconds(5);

// Bytes between two looks at a stop or a knock while the new log is written and flushed.
constexpr size_t kWritePiece = size_t{4} << 20;

using Name = char[kNameMax + 1];
using Bytes = std::vector<uint8_t>;

struct WorkNames {
    char szGiven[kMaxPathBytes] = "";  // the path as the user gave it
    char szPath[kMaxPathBytes] = "";   // the file repaired, for messages
    os::Folder folder;                 // where it is, held
    Name szName = "";                  // its name there
    Name szBackup = "";
    Name szBase[kFamilies] = {};  // each family's first name
    Name szWork[kFamilies] = {};  // the name of each family this repair uses
    os::LinkWalk links;
};

// The kind letters before the first and the last '.' of a text.
struct KindLetters {
    std::optional<LogKind> first;
    std::optional<LogKind> last;
};

KindLetters ReadKindLetters(const char* pszName) {
    KindLetters letters;
    const char* pFirstDot = std::strchr(pszName, '.');
    if (pFirstDot && pFirstDot != pszName) {
        letters.first = LogKindFromLetter(pFirstDot[-1]);
    }
    const char* pLastDot = std::strrchr(pszName, '.');
    if (pLastDot && pLastDot != pszName) {
        letters.last = LogKindFromLetter(pLastDot[-1]);
    }
    return letters;
}

const char* FileNameOf(const char* pszPath) {
    const char* pSlash = os::FindLastSeparator(pszPath);
    return pSlash ? pSlash + 1 : pszPath;
}

bool EndsWith(const char* psz, const char* pszEnd) {
    const size_t n = std::strlen(psz);
    const size_t nEnd = std::strlen(pszEnd);
    return n >= nEnd && std::strcmp(psz + n - nEnd, pszEnd) == 0;
}

template <size_t N, typename... Args>
bool FormatName(char (&buffer)[N], const char* pszFormat, Args... args) {
    const int n = std::snprintf(buffer, N, pszFormat, args...);
    return n >= 0 && static_cast<size_t>(n) < N;
}

// Each family's first name: ".NAME" and the family's suffix, or where that would not fit
// with a further name's ".9", the name's first bytes with '_' for '.', '~', and a hash.
void MakeFamilyBases(WorkNames& names) {
    const size_t nName = std::strlen(names.szName);
    if (1 + nName + std::strlen(".bak.new.9") <= kNameMax) {
        for (int f = 0; f < kFamilies; ++f) {
            FormatName(names.szBase[f], ".%s%s", names.szName, kFamilySuffix[f]);
        }
        return;
    }
    uint64_t nHash = 14695981039346656037u;  // FNV-1a over the whole name
    for (size_t i = 0; i < nName; ++i) {
        nHash = (nHash ^ static_cast<uint8_t>(names.szName[i])) * 1099511628211u;
    }
    // Without a dot the shortened part can be no log's name, whose kind letter stands
    // before a dot: a full work name of another log never reads the same.
    char szPrefix[kShortPrefix + 1];
    std::memcpy(szPrefix, names.szName, kShortPrefix);
    szPrefix[kShortPrefix] = '\0';
    std::replace(szPrefix, szPrefix + kShortPrefix, '.', '_');
    for (int f = 0; f < kFamilies; ++f) {
        FormatName(names.szBase[f], ".%s~%016llx%s", szPrefix,
                   static_cast<unsigned long long>(nHash), kFamilySuffix[f]);
    }
}

// The n-th name of a family: its first name, then ".1" to ".9" appended.
void FamilyName(const WorkNames& names, int family, int n, Name& out) {
    if (n == 0) {
        FormatName(out, "%s", names.szBase[family]);
    } else {
        FormatName(out, "%s.%d", names.szBase[family], n);
    }
}

// The rest of step 1 once the folder is held and the name known: the backup's name and the
// work names' families.
RepairStatus NameBackupAndWork(bool bDryRun, WorkNames& names) {
    // A look needs no backup; a repair needs its name.
    if (std::strlen(names.szName) > kMaxLogName && !bDryRun) {
        return RepairStatus::BackupNameTooLong;
    }
    if (!FormatName(names.szBackup, "%s%s", names.szName, kBackupSuffix)) {
        names.szBackup[0] = '\0';  // a look at a name that cannot be: no backup
    }
    MakeFamilyBases(names);  // which name of each family is free is found in step 4
    return RepairStatus::Repaired;
}

// Step 1: the kind letter, the held folder, the file's name there and the backup's.
RepairStatus ParseLogPath(LPCSTR pszPath, bool bDryRun, WorkNames& names, LogKind& kind,
                          int& nError) {
    if (!pszPath || !*pszPath) {
        return RepairStatus::NoKind;
    }
    if (!FormatName(names.szGiven, "%s", pszPath)) {
        return RepairStatus::NameTooLong;
    }
    const char* pszGivenName = FileNameOf(names.szGiven);
    const KindLetters given = ReadKindLetters(pszGivenName);
    if (!given.first) {
        return RepairStatus::NoKind;
    }
    // The listing reads the letter before the last '.' of the whole path: a log the window
    // would list as another kind, or not at all, is not rewritten as this one.
    kind = *given.first;
    const KindLetters path = ReadKindLetters(names.szGiven);
    if (path.last != given.first) {
        return RepairStatus::KindMismatch;
    }
    if (EndsWith(pszGivenName, kBackupSuffix)) {
        return RepairStatus::BackupName;
    }

    if (!os::OpenFolderOf(pszPath, names.folder, names.szName, sizeof names.szName, names.links)) {
        nError = static_cast<int>(GetLastError());
        return nError == ENAMETOOLONG ? RepairStatus::NameTooLong
               : nError == ESTALE     ? RepairStatus::PathChanged
                                      : RepairStatus::OpenFailed;
    }
    if (names.links.nLinks == 0) {
        FormatName(names.szPath, "%s", names.szGiven);  // the user's own spelling in messages
    } else {
        // Judged by the name at the end of the chain, which is what gets rewritten.
        const KindLetters target = ReadKindLetters(names.szName);
        if (target.first != kind || target.last != kind || EndsWith(names.szName, kBackupSuffix)) {
            return RepairStatus::LinkNotLog;
        }
        if (!names.folder.PathOf(names.szName, names.szPath, sizeof names.szPath)) {
            return RepairStatus::NameTooLong;
        }
    }
    return NameBackupAndWork(bDryRun, names);
}

// Step 1 for a name in a folder that a walk holds: the name is all there is to judge.
RepairStatus ParseLogInFolder(const os::Folder& folder, LPCSTR pszName, LPCSTR pszShown,
                              const os::LinkWalk& way, bool bDryRun, WorkNames& names,
                              LogKind& kind, int& nError) {
    if (!FormatName(names.szGiven, "%s", pszShown) || !FormatName(names.szPath, "%s", pszShown) ||
        !FormatName(names.szName, "%s", pszName)) {
        return RepairStatus::NameTooLong;
    }
    const KindLetters letters = ReadKindLetters(pszName);
    if (!letters.first) {
        return RepairStatus::NoKind;
    }
    kind = *letters.first;
    if (letters.last != letters.first) {
        return RepairStatus::KindMismatch;
    }
    if (EndsWith(pszName, kBackupSuffix)) {
        return RepairStatus::BackupName;
    }
    if (!os::DuplicateFolder(folder, names.folder)) {
        nError = static_cast<int>(GetLastError());
        return RepairStatus::OpenFailed;
    }
    names.links = way;
    return NameBackupAndWork(bDryRun, names);
}

RepairReport& Fail(RepairReport& report, RepairStep step, DWORD dwError,
                   RepairStatus status = RepairStatus::Failed) {
    report.status = status;
    report.step = step;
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

uint64_t SizeOf(HANDLE h, bool& bOk) {
    DWORD dwHigh = 0;
    SetLastError(0);
    const DWORD dwLow = GetFileSize(h, &dwHigh);
    bOk = !(dwLow == INVALID_FILE_SIZE && GetLastError() != 0);
    return uint64_t{dwHigh} << 32 | dwLow;
}

// Reads nBytes on from where h stands.
bool ReadOn(HANDLE h, uint8_t* pOut, size_t nBytes) {
    DWORD dwRead = 0;
    return ReadFile(h, pOut, static_cast<DWORD>(nBytes), &dwRead, nullptr) && dwRead == nBytes;
}

// Reads nBytes from nOffset of the file behind h, which stands at its start.
bool ReadFrom(HANDLE h, uint64_t nOffset, uint8_t* pOut, size_t nBytes) {
    Bytes skip(static_cast<size_t>(std::min<uint64_t>(nOffset, kWritePiece)));
    for (uint64_t nAt = 0; nAt < nOffset;) {
        const size_t nHere = static_cast<size_t>(std::min<uint64_t>(nOffset - nAt, skip.size()));
        if (!ReadOn(h, skip.data(), nHere)) {
            return false;
        }
        nAt += nHere;
    }
    return ReadOn(h, pOut, nBytes);
}

// The facts of a name, or nothing when there is no such name (or it is too long to be
// one); false on another error.
bool LookAt(const os::Folder& folder, LPCSTR pszName, std::optional<os::FileFacts>& facts) {
    os::FileFacts found;
    if (os::GetNameFactsInFolder(folder, pszName, found)) {
        facts = found;
        return true;
    }
    facts.reset();
    return GetLastError() == ENOENT || GetLastError() == ENAMETOOLONG;
}

// Keeps bytes a writer wrote during a repair, which could not be taken into the log, in a
// file beside it that no repair replaces or takes for a log (NAME.late, NAME.late.1, ...),
// flushed, with the log's identity where hLog is open; the report names it.
bool KeepLateBytes(WorkNames& names, const Bytes& bytes, HANDLE hLog, RepairReport& report) {
    report.nLateBytes = static_cast<int64_t>(bytes.size());
    for (int n = 0; n <= kFurtherNames; ++n) {
        Name szLate;
        const bool bFits = n == 0 ? FormatName(szLate, "%s.late", names.szName)
                                  : FormatName(szLate, "%s.late.%d", names.szName, n);
        if (!bFits) {
            break;
        }
        HANDLE h = os::CreatePrivateFile(names.folder, szLate);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == EEXIST) {
                continue;
            }
            break;
        }
        DWORD dwWritten = 0;
        const bool bWritten =
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr) &&
            (hLog == INVALID_HANDLE_VALUE || os::CopyFileIdentity(hLog, h)) && FlushFileBuffers(h);
        CloseHandle(h);
        if (!bWritten) {
            os::DeleteInFolder(names.folder, szLate);
            break;
        }
        os::SyncFolder(names.folder);
        names.folder.PathOf(szLate, report.szLate, sizeof report.szLate);
        return true;
    }
    report.nError = static_cast<int>(GetLastError());
    return false;
}

class Repairer {
public:
    // late: records a writer put into the log a round before, to be taken in (a further
    // round; the backup is already made).
    Repairer(WorkNames& names, bool bDryRun, Bytes late, bool bFacts = false)
        : m_names(names),
          m_bDryRun(bDryRun),
          m_bFacts(bFacts),
          m_late(std::move(late)),
          m_bLateRound(!m_late.empty()) {}
    Repairer(const Repairer&) = delete;
    Repairer& operator=(const Repairer&) = delete;
    ~Repairer() {
        Close(m_hNew);
        Close(m_hLog);
    }

    RepairReport Run(RepairReport report) {
        m_report = report;
        if (!OpenAndExclude() || !SettleLeftovers() || !ReadLog() ||
            (!m_bDryRun && !MayGoOn())) {  // a writer that knocked meanwhile goes first
            return m_report;
        }
        if (m_bFacts) {
            FindFacts();
        }
        RepairPlan repaired;
        const MayGoOnFn mayGoOn = [this] { return m_bDryRun ? !os::StopRequested() : MayGoOn(); };
        if (!PlanRecords(m_report.kind, m_contents.pBytes.get(), m_contents.nSize, m_report,
                         repaired, mayGoOn)) {
            if (m_report.status != RepairStatus::Interrupted && !m_bPaused) {
                Fail(m_report, RepairStep::StopRequested, EINTR, RepairStatus::Stopped);
            }
            return m_report;
        }
        // Records taken in from a round before are not in the log yet, whatever their order.
        m_report.bChanges = m_report.bChanges || m_bLateRound;
        if (m_bDryRun) {
            m_report.status = RepairStatus::Planned;
            return m_report;
        }
        if (!m_report.bChanges) {
            m_report.status = RepairStatus::NothingToRepair;
            return m_report;
        }
        if (!os::CanReplaceFile(m_hLog)) {
            Fail(m_report, RepairStep::ReplaceImmutable, GetLastError());
            return m_report;
        }
        // Past a file-size limit a write must fail, not end the process half way.
        const os::FileSizeLimitAsError sizeLimit;
        if (!WriteNewLog(repaired) || (!m_bLateRound && !MakeBackup()) || !Swap()) {
            PutBackupBack();
            return m_report;
        }
        TakeInLate();
        Finish();
        return m_report;
    }

    bool Paused() const { return m_bPaused; }
    // What a writer added to the former log during the swap, for the next round.
    Bytes TakeLate() { return std::move(m_lateOut); }

private:
    // The times and the missing periods of the records as read. Before the plan, whose index
    // outweighs what this takes for a moment.
    void FindFacts() {
        const size_t nSize = static_cast<size_t>(RecordSize(m_report.kind));
        const size_t nRecords = m_contents.nSize / nSize;
        const uint8_t* pBytes = m_contents.pBytes.get();
        m_report.bFacts = true;
        m_report.bTimes = nRecords > 0;
        if (nRecords > 0) {
            int32_t nFirst = ReadLogTime(pBytes);
            int32_t nLast = nFirst;
            for (size_t i = 1; i < nRecords; ++i) {
                const int32_t t = ReadLogTime(pBytes + i * nSize);
                nFirst = std::min(nFirst, t);
                nLast = std::max(nLast, t);
            }
            m_report.nFirstTime = nFirst;
            m_report.nLastTime = nLast;
        }
        m_report.gaps = CountMissingPeriods(m_report.kind, pBytes, nRecords);
    }

    // Steps 2 and 3.
    bool OpenAndExclude() {
        // A replace that takes two steps, stopped between them, left the log aside.
        if (!m_bDryRun && !os::SettleReplace(m_names.folder, m_names.szName)) {
            Fail(m_report, RepairStep::SettleEarlier, GetLastError());
            return false;
        }
        for (int attempt = 0;; ++attempt) {
            m_hLog = os::OpenInFolder(m_names.folder, m_names.szName, GENERIC_READ, FILE_SHARE_READ,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
            if (m_hLog == INVALID_HANDLE_VALUE) {
                const DWORD dwError = GetLastError();
                // Not a link when the folder was resolved, one now.
                Fail(m_report, RepairStep::Open, dwError,
                     dwError == ELOOP ? RepairStatus::PathChanged : RepairStatus::OpenFailed);
                return false;
            }
            if (!os::GetFileFacts(m_hLog, m_log)) {
                Fail(m_report, RepairStep::Open, GetLastError(), RepairStatus::OpenFailed);
                return false;
            }
            for (int i = 0; i < m_names.links.nLinks; ++i) {
                const uint32_t nOwner = m_names.links.owners[i];
                if (nOwner != 0 && nOwner != m_log.nOwner) {
                    Fail(m_report, RepairStep::FollowLink, EPERM, RepairStatus::ForeignLink);
                    return false;
                }
            }
            if (m_bDryRun) {
                return true;  // a look changes nothing: it needs nobody kept out
            }
            if (!os::LockExclusive(m_hLog)) {
                const DWORD dwError = GetLastError();
                const bool bHeld = dwError == EWOULDBLOCK;
                Fail(m_report, RepairStep::LockLog, dwError,
                     bHeld ? RepairStatus::Busy : RepairStatus::Failed);
                return false;
            }
            switch (os::KeepWritersOut(m_hLog)) {
                case os::WritersResult::Held:
                    m_bLease = true;
                    break;
                case os::WritersResult::WriterOpen:
                    Fail(m_report, RepairStep::KeepWritersOut, EAGAIN, RepairStatus::WriterOpen);
                    return false;
                case os::WritersResult::Unavailable:
                    m_report.bWritersUnchecked = true;
                    break;
            }
            if (os::NameIsFile(m_names.folder, m_names.szName, m_hLog)) {
                return true;
            }
            const DWORD dwError = GetLastError();
            if (dwError != ESTALE || attempt > 0) {
                Fail(m_report, RepairStep::ReplacedWhileOpened, dwError, RepairStatus::Interrupted);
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

    // Step 4. Each family's names are looked at: a trusted one is what an interrupted
    // repair left; any other is somebody else's, passed over; the first free name is this
    // repair's.
    bool SettleLeftovers() {
        if (!LookAt(m_names.folder, m_names.szBackup, m_bak)) {
            Fail(m_report, RepairStep::LookAtBackup, GetLastError());
            return false;
        }
        if (m_bak && m_bak->type != os::FileType::Regular && m_bak->type != os::FileType::Link) {
            Fail(m_report, RepairStep::KeepBackup,
                 m_bak->type == os::FileType::Directory ? EISDIR : ENODEV,
                 RepairStatus::BackupNotFile);
            return false;
        }
        std::optional<os::FileFacts> left[kFamilies];
        Name szLeft[kFamilies] = {};
        for (int f = 0; f < kFamilies; ++f) {
            bool bChosen = false;
            std::optional<os::FileFacts> stranger;
            for (int n = 0; n <= kFurtherNames; ++n) {
                Name szName;
                FamilyName(m_names, f, n, szName);
                std::optional<os::FileFacts> facts;
                if (!LookAt(m_names.folder, szName, facts)) {
                    Fail(m_report, RepairStep::LookForLeftovers, GetLastError());
                    return false;
                }
                if (!facts) {
                    if (!bChosen) {
                        std::memcpy(m_names.szWork[f], szName, sizeof szName);
                        bChosen = true;
                    }
                    continue;
                }
                if (!Trusted(*facts)) {
                    if (!stranger) {
                        stranger = facts;
                        m_names.folder.PathOf(szName, m_report.szLeftover,
                                              sizeof m_report.szLeftover);
                    }
                    continue;
                }
                if (left[f]) {
                    // Two of one family: not what one stopped repair leaves.
                    m_names.folder.PathOf(szName, m_report.szLeftover, sizeof m_report.szLeftover);
                    Fail(m_report, RepairStep::TrustLeftover, EEXIST, RepairStatus::Leftover);
                    return false;
                }
                left[f] = facts;
                std::memcpy(szLeft[f], szName, sizeof szName);
                ++m_report.nLeftovers;
            }
            // A leftover's name is free once it is settled.
            if (!bChosen && left[f]) {
                std::memcpy(m_names.szWork[f], szLeft[f], sizeof szLeft[f]);
                bChosen = true;
            }
            if (!bChosen && !m_bDryRun) {
                m_report.nBlockingOwner = stranger ? stranger->nOwner : 0;
                Fail(m_report, RepairStep::FindWorkName, EEXIST, RepairStatus::NamesTaken);
                return false;
            }
        }
        m_report.szLeftover[0] = '\0';
        if (m_report.nLeftovers == 0) {
            return true;
        }
        const std::optional<os::FileFacts>& fresh = left[kNew];
        const std::optional<os::FileFacts>& backupNew = left[kBackupNew];
        const std::optional<os::FileFacts>& backupOld = left[kBackupOld];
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
        const auto Remove = [&](int f) {
            if (left[f] && !os::DeleteInFolder(m_names.folder, szLeft[f]) &&
                GetLastError() != ENOENT) {
                bDone = false;
            }
        };
        Remove(kBackupNew);
        Remove(kNew);
        if (bSwapped || IsBackup(backupOld)) {
            Remove(kBackupOld);
        } else if (backupOld && !os::RenameInFolder(m_names.folder, szLeft[kBackupOld],
                                                    m_names.szBackup, MOVEFILE_REPLACE_EXISTING)) {
            bDone = false;
        }
        if (!bDone || !os::SyncFolder(m_names.folder)) {
            Fail(m_report, RepairStep::SettleEarlier, GetLastError());
            return false;
        }
        m_report.recovery = bSwapped ? Recovery::Finished : Recovery::Undone;
        if (!LookAt(m_names.folder, m_names.szBackup, m_bak) || !os::GetFileFacts(m_hLog, m_log)) {
            Fail(m_report, RepairStep::LookAtBackup, GetLastError());
            return false;
        }
        return true;
    }

    // Step 5. In a further round the records taken in follow those read.
    bool ReadLog() {
        int nError = 0;
        const LogKind kind = m_report.kind;
        const uint64_t nLate = m_late.size();
        const MemoryNeed need = [kind, nLate](uint64_t nSize) {
            return RepairMemoryBytes(kind, nSize + nLate) + nLate;
        };
        const ReadProgress onPiece = [this](size_t, size_t) {
            return m_bDryRun ? !os::StopRequested() : MayGoOn();
        };
        if (!ReadWholeLog(m_hLog, m_contents, nError, kMaxRepairBytes - nLate, onPiece, need)) {
            if (nError == ECANCELED) {
                if (m_report.status != RepairStatus::Interrupted && !m_bPaused) {
                    Fail(m_report, RepairStep::StopRequested, EINTR, RepairStatus::Stopped);
                }
                return false;
            }
            const RepairStatus status = nError == EFBIG    ? RepairStatus::TooLarge
                                        : nError == ENOMEM ? RepairStatus::NoMemory
                                                           : RepairStatus::ReadFailed;
            m_report.nMemoryNeeded = m_contents.nMemoryNeeded;
            m_report.nMemoryAvailable = m_contents.nMemoryAvailable;
            Fail(m_report, RepairStep::Read, nError, status);
            return false;
        }
        if (m_contents.nDelivered != m_contents.nSize) {
            Fail(m_report, RepairStep::ShrankWhileRead, 0, RepairStatus::Interrupted);
            return false;
        }
        m_nRead = m_contents.nSize;
        if (!m_late.empty()) {
            os::Block joined = os::AllocateBytes(m_contents.nSize + m_late.size());
            if (!joined) {
                Fail(m_report, RepairStep::Read, ENOMEM, RepairStatus::NoMemory);
                return false;
            }
            std::memcpy(joined.get(), m_contents.pBytes.get(), m_contents.nSize);
            std::memcpy(joined.get() + m_contents.nSize, m_late.data(), m_late.size());
            m_contents.pBytes = std::move(joined);
            m_contents.nSize += m_late.size();
            Bytes().swap(m_late);  // in the joined block now
        }
        const bool bBackupIsLog = m_bak && os::SameFile(*m_bak, m_log);
        m_report.nLogNames = m_log.nLinks - (bBackupIsLog ? 1 : 0);
        return true;
    }

    // False, with the report filled, when a writer knocked or a stop was asked for: the
    // repair gives way before it changes anything more.
    bool MayGoOn() {
        if (os::StopRequested()) {
            Fail(m_report, RepairStep::StopRequested, EINTR, RepairStatus::Stopped);
            return false;
        }
        if (os::PauseRequested()) {
            m_bPaused = true;
            Fail(m_report, RepairStep::TerminalStop, EINTR, RepairStatus::Stopped);
            return false;
        }
        if (m_bLease && !os::WritersStayedOut(m_hLog)) {
            Fail(m_report, RepairStep::WriterKnocked, GetLastError(), RepairStatus::Interrupted);
            return false;
        }
        return true;
    }

    // Writes what emit hands out, in pieces, each on its way to the disk before the next,
    // with a look at stops and knocks between them; then the final flush.
    bool WriteAndFlush(HANDLE h, const std::function<bool(const PieceSink&)>& emit) {
        uint64_t nAt = 0;
        const PieceSink sink = [&](const uint8_t* p, size_t n) {
            while (n > 0) {
                const size_t nHere = std::min(n, kWritePiece);
                DWORD dwWritten = 0;
                if (!MayGoOn() ||
                    !WriteFile(h, p, static_cast<DWORD>(nHere), &dwWritten, nullptr) ||
                    !os::FlushFileRange(h, nAt, nHere)) {
                    return false;
                }
                nAt += nHere;
                p += nHere;
                n -= nHere;
            }
            return true;
        };
        return emit(sink) && MayGoOn() && FlushFileBuffers(h);
    }

    // A new private file in the log's folder with the log's identity and the given
    // contents, flushed; unnamed where the file system allows it, else under pszName.
    bool WriteNewFile(const std::function<bool(const PieceSink&)>& emit, HANDLE& h, LPCSTR pszName,
                      bool& bNamed, RepairStep step) {
        bNamed = false;
        h = os::CreateUnnamedFile(m_names.folder);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == EOPNOTSUPP) {
            h = os::CreatePrivateFile(m_names.folder, pszName);
            bNamed = h != INVALID_HANDLE_VALUE;
        }
        if (h == INVALID_HANDLE_VALUE) {
            Fail(m_report, step, GetLastError());
            return false;
        }
        // Somebody else's log would become the repairer's: only its owner or root repairs.
        bool bWritten = os::CopyFileOwner(m_hLog, h);
        if (!bWritten && GetLastError() == EPERM) {
            Fail(m_report, RepairStep::GiveOwner, EPERM, RepairStatus::NotOwner);
        } else if (bWritten) {
            const RepairStatus before = m_report.status;
            bWritten = WriteAndFlush(h, emit) && os::CopyFileIdentity(m_hLog, h);
            if (!bWritten && m_report.status == before) {
                Fail(m_report, step, GetLastError());
            }
        } else {
            Fail(m_report, step, GetLastError());
        }
        if (!bWritten) {
            Close(h);
            if (bNamed) {
                os::DeleteInFolder(m_names.folder, pszName);
                bNamed = false;
            }
        }
        return bWritten;
    }

    // Step 7. The new log is locked like the former one: a second repair that opens it
    // the moment it is swapped in, while it is still open here, is told a repair runs.
    bool WriteNewLog(const RepairPlan& repaired) {
        const auto emit = [&](const PieceSink& sink) { return repaired.Emit(sink); };
        if (!MayGoOn() || !WriteNewFile(emit, m_hNew, m_names.szWork[kNew], m_bNewNamed,
                                        RepairStep::WriteNewLog)) {
            return false;
        }
        m_nWritten = repaired.Size();
        if (!os::LockExclusive(m_hNew)) {
            Fail(m_report, RepairStep::LockNewLog, GetLastError());
            return false;
        }
        return true;
    }

    // Step 8.
    bool MakeBackup() {
        if (!MayGoOn()) {
            return false;
        }
        if (!LookAt(m_names.folder, m_names.szBackup, m_bak)) {
            Fail(m_report, RepairStep::LookAtBackup, GetLastError());
            return false;
        }
        if (m_bak && os::SameFile(*m_bak, m_log)) {
            // The backup's name is already the log's second name: it keeps the former
            // contents once the new log takes the name.
            m_bBackupLinked = true;
            return true;
        }
        if (m_bak && !KeepEarlierBackup()) {
            return false;
        }
        if (os::LinkOpenFile(m_hLog, m_names.folder, m_names.szWork[kBackupNew])) {
            m_bBackupLinked = true;
        } else {
            if (!LinksImpossible(GetLastError())) {
                Fail(m_report, RepairStep::LinkBackup, GetLastError());
                return false;
            }
            // The locked file's contents as read, which the plan never changes: copy those.
            HANDLE hCopy = INVALID_HANDLE_VALUE;
            bool bNamed = false;
            const auto emit = [&](const PieceSink& sink) {
                return sink(m_contents.pBytes.get(), m_nRead);
            };
            const bool bWritten = WriteNewFile(emit, hCopy, m_names.szWork[kBackupNew], bNamed,
                                               RepairStep::CopyBackup);
            bNamed = bNamed || (bWritten && os::LinkOpenFile(hCopy, m_names.folder,
                                                             m_names.szWork[kBackupNew]));
            if (bWritten && !bNamed) {
                Fail(m_report, RepairStep::NameBackup, GetLastError());
            }
            Close(hCopy);
            if (!bNamed) {
                return false;
            }
        }
        m_bBackupNewNamed = true;
        if (!os::RenameInFolder(m_names.folder, m_names.szWork[kBackupNew], m_names.szBackup,
                                MOVEFILE_REPLACE_EXISTING)) {
            Fail(m_report, RepairStep::RenameBackup, GetLastError());
            return false;
        }
        m_bBackupNewNamed = false;
        m_bBackupReplaced = true;
        if (!os::SyncFolder(m_names.folder)) {
            Fail(m_report, RepairStep::SyncFolder, GetLastError());
            return false;
        }
        return true;
    }

    // A hard link keeps the earlier backup at its name meanwhile; where links are
    // impossible it moves aside instead.
    bool KeepEarlierBackup() {
        if (os::LinkInFolder(m_names.folder, m_names.szWork[kBackupOld], m_names.szBackup)) {
            m_keep = Keep::Linked;
            return true;
        }
        if (LinksImpossible(GetLastError()) &&
            os::RenameInFolder(m_names.folder, m_names.szBackup, m_names.szWork[kBackupOld],
                               MOVEFILE_REPLACE_EXISTING)) {
            m_keep = Keep::Moved;
            return true;
        }
        Fail(m_report, RepairStep::KeepEarlierBackup, GetLastError());
        return false;
    }

    // Step 9.
    bool Swap() {
        if (!MayGoOn()) {
            return false;
        }
        if (!os::NameIsFile(m_names.folder, m_names.szName, m_hLog)) {
            const DWORD dwError = GetLastError();
            if (dwError == ESTALE) {
                Fail(m_report, RepairStep::ReplacedBeforeSwap, dwError, RepairStatus::Interrupted);
            } else {
                Fail(m_report, RepairStep::FindLogAgain, dwError);
            }
            return false;
        }
        if (!m_bNewNamed) {
            if (!os::LinkOpenFile(m_hNew, m_names.folder, m_names.szWork[kNew])) {
                Fail(m_report, RepairStep::NameNewLog, GetLastError());
                return false;
            }
            m_bNewNamed = true;
        }
        // A writer that knocks from the last look on waits until the swap is done; it is
        // then let in to the former log, and what it writes is taken in afterwards.
        const os::WritersWait wait;
        if (!MayGoOn()) {
            return false;
        }
        // Only where the backup is the former log itself can the name that the exchange
        // leaves it under be told apart by a later repair.
        if (m_bBackupLinked &&
            os::ExchangeFiles(m_names.folder, m_names.szWork[kNew], m_names.szName)) {
            m_bSwapped = true;
            m_bFormerAtNew = true;
            // What came out must be the opened log: a file renamed over the log at the last
            // moment goes back.
            if (!os::NameIsFile(m_names.folder, m_names.szWork[kNew], m_hLog)) {
                const DWORD dwError = GetLastError();
                return ExchangeBack(dwError);
            }
            return true;
        }
        if (m_bBackupLinked && GetLastError() != EOPNOTSUPP) {
            return FailSwap();
        }
        if (!os::RenameInFolder(m_names.folder, m_names.szWork[kNew], m_names.szName,
                                MOVEFILE_REPLACE_EXISTING)) {
            return FailSwap();
        }
        m_bNewNamed = false;
        m_bSwapped = true;
        return true;
    }

    // The former log back at its name after an exchange that took out another file. The
    // new log goes, unless a writer got into it meanwhile: what it wrote is kept.
    bool ExchangeBack(DWORD dwError) {
        if (!os::ExchangeFiles(m_names.folder, m_names.szWork[kNew], m_names.szName)) {
            m_bFormerAtNew = false;  // not ours to remove: the exchange stands
            return true;
        }
        m_bSwapped = false;
        m_bFormerAtNew = false;
        bool bOk = false;
        const uint64_t nSize = SizeOf(m_hNew, bOk);
        if (bOk && nSize > m_nWritten) {
            KeepLateFromNew(m_nWritten, nSize);
        }
        Fail(m_report, RepairStep::ReplacedBeforeSwap, dwError, RepairStatus::Interrupted);
        return false;
    }

    bool FailSwap() {
        const DWORD dwError = GetLastError();
        if (dwError == EBUSY) {
            Fail(m_report, RepairStep::ReplaceLog, dwError, RepairStatus::MountPoint);
        } else if (dwError == EAGAIN) {
            // Where the swap takes two steps, a logger that made the log anew in between
            // has its records in the former log, which went back.
            Fail(m_report, RepairStep::MadeAnewDuringSwap, dwError, RepairStatus::Interrupted);
        } else {
            Fail(m_report, RepairStep::ReplaceLog, dwError);
        }
        return false;
    }

    // Step 10. The former log is still open here, named or not: whatever a writer added to
    // it beyond what was read is read back, once the writer is done, for a further round.
    void TakeInLate() {
        const bool bKnocked = m_bLease && !os::WritersStayedOut(m_hLog);
        bool bOk = false;
        uint64_t nSize = SizeOf(m_hLog, bOk);
        if (bOk && !bKnocked && nSize == m_nRead) {
            return;
        }
        if (bKnocked) {
            // The writer was let in when the swap ended; a fresh lease is granted only once
            // it has closed the file again.
            const auto deadline = std::chrono::steady_clock::now() + kWriterCloseWait;
            while (os::KeepWritersOut(m_hLog) == os::WritersResult::WriterOpen &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(kWriterCloseLook);
            }
            nSize = SizeOf(m_hLog, bOk);
        }
        // Records follow the whole records read; a partial one there was dropped.
        const uint64_t nRecord = static_cast<uint64_t>(RecordSize(m_report.kind));
        const uint64_t nFrom = m_nRead - m_nRead % nRecord;
        if (!bOk || nSize <= m_nRead) {
            return;
        }
        // The partial record read is in memory; the rest follows where the read ended.
        const size_t nHead = static_cast<size_t>(m_nRead - nFrom);
        try {
            m_lateOut.resize(static_cast<size_t>(nSize - nFrom));
        } catch (const std::bad_alloc&) {
            m_lateOut.clear();
            return;
        }
        std::memcpy(m_lateOut.data(), m_contents.pBytes.get() + nFrom, nHead);
        if (!ReadOn(m_hLog, m_lateOut.data() + nHead, m_lateOut.size() - nHead)) {
            m_lateOut.clear();
        }
    }

    // Keeps what a writer put into the new log, before it went back, in a file of its own.
    void KeepLateFromNew(uint64_t nFrom, uint64_t nTo) {
        Bytes bytes;
        HANDLE h = os::OpenInFolder(m_names.folder, m_names.szWork[kNew], GENERIC_READ,
                                    FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        try {
            bytes.resize(static_cast<size_t>(nTo - nFrom));
        } catch (const std::bad_alloc&) {
            Close(h);
            return;
        }
        const bool bRead =
            h != INVALID_HANDLE_VALUE && ReadFrom(h, nFrom, bytes.data(), bytes.size());
        Close(h);
        if (bRead) {
            KeepLateBytes(m_names, bytes, m_hLog, m_report);
        }
    }

private:
    // Step 11.
    void Finish() {
        m_report.status = RepairStatus::Repaired;
        const auto Remove = [&](LPCSTR pszName) {
            if (!os::DeleteInFolder(m_names.folder, pszName) && GetLastError() != ENOENT &&
                m_report.status == RepairStatus::Repaired) {
                m_report.status = RepairStatus::NotClean;
                m_report.step = RepairStep::RemoveWorkName;
                m_report.nError = static_cast<int>(GetLastError());
                m_names.folder.PathOf(pszName, m_report.szLeftover, sizeof m_report.szLeftover);
            }
        };
        if (m_bSwapped && m_bFormerAtNew) {
            Remove(m_names.szWork[kNew]);  // the former log's work name; the backup keeps it
        }
        if (!os::SyncFolder(m_names.folder) && m_report.status == RepairStatus::Repaired) {
            m_report.status = RepairStatus::NotDurable;
            m_report.step = RepairStep::SyncFolder;
            m_report.nError = static_cast<int>(GetLastError());
        }
        if (m_keep != Keep::None) {
            Remove(m_names.szWork[kBackupOld]);
        }
    }

    // After a failure up to the swap: no work name stays, the earlier backup is back.
    void PutBackupBack() {
        const os::Folder& folder = m_names.folder;
        if (m_bNewNamed && !m_bSwapped) {
            os::DeleteInFolder(folder, m_names.szWork[kNew]);
        }
        if (m_bBackupNewNamed) {
            os::DeleteInFolder(folder, m_names.szWork[kBackupNew]);
        }
        if (m_bBackupReplaced || m_keep == Keep::Moved) {
            if (m_keep != Keep::None) {
                os::RenameInFolder(folder, m_names.szWork[kBackupOld], m_names.szBackup,
                                   MOVEFILE_REPLACE_EXISTING);
            } else {
                os::DeleteInFolder(folder, m_names.szBackup);
            }
        } else if (m_keep == Keep::Linked) {
            os::DeleteInFolder(folder, m_names.szWork[kBackupOld]);
        }
        if (m_bBackupReplaced) {
            os::SyncFolder(folder);
        }
    }

    enum class Keep { None, Linked, Moved };

    WorkNames& m_names;
    bool m_bDryRun;
    bool m_bFacts;
    Bytes m_late;     // records a round before left to take in
    Bytes m_lateOut;  // records a writer added during this round's swap
    bool m_bLateRound;
    RepairReport m_report;
    HANDLE m_hLog = INVALID_HANDLE_VALUE;
    HANDLE m_hNew = INVALID_HANDLE_VALUE;
    os::FileFacts m_log;                 // the opened log
    std::optional<os::FileFacts> m_bak;  // what the backup's name holds, if anything
    bool m_bLease = false;
    bool m_bPaused = false;  // gave way to a terminal's stop
    LogContents m_contents;
    uint64_t m_nRead = 0;            // bytes of the log read
    uint64_t m_nWritten = 0;         // bytes of the new log written
    bool m_bNewNamed = false;        // the new log has its work name
    bool m_bBackupNewNamed = false;  // the backup waits under its work name
    bool m_bBackupLinked = false;    // the backup is the former log itself, not a copy
    bool m_bBackupReplaced = false;  // the backup's name holds the former log
    bool m_bSwapped = false;         // the new log is at the log's name
    bool m_bFormerAtNew = false;     // and the former log at its work name
    Keep m_keep = Keep::None;
};

// Steps 2 on, once step 1 (ParseLogPath, ParseLogInFolder) gave report its status.
RepairReport Repair(WorkNames& names, RepairReport report, int nError, bool bDryRun, bool bFacts) {
    if (report.status != RepairStatus::Repaired) {
        if (report.status == RepairStatus::OpenFailed ||
            report.status == RepairStatus::PathChanged) {
            Fail(report, RepairStep::Open, nError, report.status);
        }
        return report;
    }
    const char* pszBackupPath = names.links.nLinks == 0 ? names.szGiven : names.szPath;
    if (!FormatName(report.szBackup, "%s%s", pszBackupPath, kBackupSuffix)) {
        report.szBackup[0] = '\0';  // only messages show it; the repair names it in the folder
    }
    const RepairReport start = report;

    // A terminal's stop gives way first, then stops, and the repair starts over.
    std::optional<os::GiveWayFirst> giveWay;
    if (!bDryRun) {
        giveWay.emplace();
    }
    Bytes late;
    for (;;) {
        bool bPaused = false;
        {
            Repairer repairer(names, bDryRun, {}, bFacts);
            report = repairer.Run(start);
            bPaused = repairer.Paused();
            late = repairer.TakeLate();
        }  // everything let go of before the process stops
        if (!bPaused) {
            break;
        }
        os::StopNow();
    }
    // Further rounds for what writers added during a swap, each over the log as it is. A
    // round that gives way to a writer, or to a terminal's stop, is tried again while the
    // writer's time lasts; only then, or on any other failure, are the records kept aside.
    const auto deadline = std::chrono::steady_clock::now() + kWriterCloseWait;
    for (int nRound = 1; !late.empty() && RepairReplacedTheLog(report.status);) {
        const int64_t nLateRecords = static_cast<int64_t>(late.size()) / RecordSize(report.kind);
        Repairer repairer(names, false, late);
        const RepairReport round = repairer.Run(start);
        if (RepairReplacedTheLog(round.status)) {
            report.nLateRecords += nLateRecords;
            report.nRecordsAfter = round.nRecordsAfter;
            late = repairer.TakeLate();
            if (++nRound <= kMaxRounds || late.empty()) {
                continue;
            }
        } else if (repairer.Paused()) {
            os::StopNow();
            continue;
        } else if ((round.status == RepairStatus::WriterOpen ||
                    round.status == RepairStatus::Interrupted) &&
                   std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kWriterCloseLook);
            continue;
        }
        // Not taken in: kept where no repair replaces them, and said so.
        HANDLE hLog = os::OpenInFolder(names.folder, names.szName, GENERIC_READ, FILE_SHARE_READ,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        KeepLateBytes(names, late, hLog, report);
        Close(hLog);
        report.status = RepairStatus::LateKept;
        break;
    }
    giveWay.reset();
    os::StopNow();  // a stop that came after the swap, now that the repair is done
    return report;
}

}  // namespace

bool RepairReplacedTheLog(RepairStatus status) {
    return status == RepairStatus::Repaired || status == RepairStatus::NotDurable ||
           status == RepairStatus::NotClean || status == RepairStatus::LateKept;
}

bool IsLogName(LPCSTR pszName) {
    const KindLetters letters = ReadKindLetters(pszName);
    return letters.first && letters.last == letters.first && !EndsWith(pszName, kBackupSuffix);
}

int CompareRecordTimes(const void* pRecord1, const void* pRecord2) {
    const int32_t t1 = ReadLogTime(static_cast<const uint8_t*>(pRecord1));
    const int32_t t2 = ReadLogTime(static_cast<const uint8_t*>(pRecord2));
    return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
}

namespace {

// Only the planning and the facts allocate, and they run before anything is written.
template <typename Parse>
RepairReport RepairWithin(const Parse& parse, bool bDryRun, bool bFacts) {
    try {
        WorkNames names;
        RepairReport report;
        int nError = 0;
        report.status = parse(names, report.kind, nError);
        return Repair(names, report, nError, bDryRun, bFacts);
    } catch (const std::bad_alloc&) {
        RepairReport report;
        Fail(report, RepairStep::Plan, ENOMEM, RepairStatus::NoMemory);
        return report;
    }
}

}  // namespace

RepairReport RepairLogFile(LPCSTR pszPath, bool bDryRun, bool bFacts) {
    return RepairWithin(
        [&](WorkNames& names, LogKind& kind, int& nError) {
            return ParseLogPath(pszPath, bDryRun, names, kind, nError);
        },
        bDryRun, bFacts);
}

RepairReport RepairLogInFolder(const os::Folder& folder, LPCSTR pszName, LPCSTR pszShown,
                               const os::LinkWalk& way, bool bDryRun, bool bFacts) {
    return RepairWithin(
        [&](WorkNames& names, LogKind& kind, int& nError) {
            return ParseLogInFolder(folder, pszName, pszShown, way, bDryRun, names, kind, nError);
        },
        bDryRun, bFacts);
}
