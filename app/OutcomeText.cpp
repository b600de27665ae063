/*
 * Turns the result of a listing or a repair into the text and icon of a message box, and shows
 * nothing itself. ListingOutcome and RepairOutcome choose a string-table entry by status and fill
 * in the path, counts and reason through the small helpers above them. A repair's text is built in
 * stages: the sentence for its status, a fallback if that left nothing, then notes on an earlier
 * repair and on writers. No state is kept between calls, so a message depends on the report passed
 * in, the string table and the system's user names.
 */
#include "app/OutcomeText.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os/Errors.h"
#include "platform/os/System.h"
#include "platform/ui/Messages.h"
#include "res/Resource.h"

namespace {

// Returns the string by value, so that a loaded text can stand directly as the format argument of
// the Format calls below.
CString Load(UINT nID) {
    CString str;
    str.LoadString(nID);
    return str;
}

// One path, formatted into a message that takes only the path.
Outcome PathMessage(UINT nID, LPCSTR pszPath, UINT nIcon) {
    // The text starts empty and is formatted in place; the string behind nID must take exactly one
    // argument, the path.
    Outcome outcome{{}, nIcon};
    outcome.strText.Format(Load(nID), pszPath);
    return outcome;
}

// The string behind nID must take the path first and the reason second, both as character
// pointers. The temporary that ReasonText returns lives until the end of the statement, so its
// pointer holds through Format.
Outcome PathReasonMessage(UINT nID, LPCSTR pszPath, int nError, UINT nIcon) {
    Outcome outcome{{}, nIcon};
    outcome.strText.Format(Load(nID), pszPath, ReasonText(nError).GetString());
    return outcome;
}

// The repair's memory figures in megabytes of 1,000,000 bytes: what it needs rounded up and
// what it could have rounded down, so that the two never read as enough.
long long MegabytesUp(uint64_t nBytes) {
    // The remainder is tested instead of adding 999,999 before dividing, which could overflow near
    // the top of uint64_t. A need of 2,500,000 bytes gives 3, while 2,400,000 available gives 2 in
    // MegabytesDown; cut off alike, both would read 2.
    return static_cast<long long>(nBytes / 1000000 + (nBytes % 1000000 != 0 ? 1 : 0));
}
long long MegabytesDown(uint64_t nBytes) {
    return static_cast<long long>(nBytes / 1000000);
}

// Whose file stands in the way: the user's login name or number, or where users have no
// numbers, another user.
CString UserText(uint32_t nUser) {
    // The name stays in a local because Format below reads it through c_str(). An empty name
    // selects the wording that names nobody.
    const std::string name = os::UserName(nUser);
    if (name.empty()) {
        return Load(IDS_FIX_OTHER_USER);
    }
    CString str;
    str.Format(Load(IDS_FIX_USER), name.c_str());
    return str;
}

}  // namespace

// Works on the decimal digits from the left: a comma goes before a digit when the digits from it
// to the end are a multiple of three. For 1234567 that is at i = 1 (six left) and i = 4 (three
// left), giving "1,234,567".
CString GroupedCount(long long nCount) {
    // The magnitude is taken in unsigned arithmetic, because negating the smallest long long would
    // overflow; 0 minus its unsigned value gives 2^63 correctly.
    const unsigned long long nMagnitude = nCount < 0
                                              ? 0ULL - static_cast<unsigned long long>(nCount)
                                              : static_cast<unsigned long long>(nCount);
    const std::string digits = std::to_string(nMagnitude);
    std::string text = nCount < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // Without i > 0, a number of three or six digits would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return CString(text.c_str());
}

// Picks a line of IDS_FIX_STEPS by the step's distance from RepairStep::Open, so the lines must
// stay in the enum's order: inserting a step in one place alone shifts the words of those after
// it.
CString RepairStepText(RepairStep step) {
    // One string holds them all, a line each from RepairStep::Open on.
    int nLine = static_cast<int>(step) - static_cast<int>(RepairStep::Open);
    // Steps before Open have no line; the callers take the empty text as the sign to use a
    // sentence without a step.
    if (nLine < 0) {
        return {};
    }
    const std::string all(Load(IDS_FIX_STEPS).GetString());
    size_t nStart = 0;
    // Each turn moves nStart past one line break. With "a\nb\nc" and nLine = 2 it goes 0, 2, 4 and
    // the result is "c"; nLine = 3 runs out of breaks and gives the empty text.
    for (; nLine > 0 && nStart != std::string::npos; --nLine) {
        nStart = all.find('\n', nStart);
        // npos is kept as it is: adding 1 would wrap it to 0, and a step beyond the last line
        // would get the words of the first ones.
        nStart = nStart == std::string::npos ? nStart : nStart + 1;
    }
    if (nStart == std::string::npos) {
        return {};
    }
    const size_t nEnd = all.find('\n', nStart);
    // The last line may lack a closing line break; npos as the length then takes the rest of the
    // text.
    return CString(all.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart).c_str());
}

CString ReasonText(int nError) {
    // A table rather than a switch: ENOTSUP and EOPNOTSUPP are the same number on some systems,
    // Linux among them, and equal case labels would not compile. The first match wins, so entries
    // that can share a number should share their text too, as these two do.
    static constexpr struct {
        int nError;
        UINT nID;
    } kReasons[] = {
        {ENOENT, IDS_REASON_NOENT},
        {EACCES, IDS_REASON_ACCES},
        {EPERM, IDS_REASON_ACCES},
        {EBUSY, IDS_REASON_BUSY},
        {ENOMEM, IDS_REASON_NOMEM},
        {ENOSPC, IDS_REASON_NOSPC},
        {EROFS, IDS_REASON_ROFS},
        {EISDIR, IDS_REASON_ISDIR},
        {ENODEV, IDS_REASON_NODEV},
        {EIO, IDS_REASON_IO},
        {EFBIG, IDS_REASON_FBIG},
        {ENAMETOOLONG, IDS_REASON_NAMETOOLONG},
        {ENOTDIR, IDS_REASON_NOTDIR},
        {ELOOP, IDS_REASON_LOOP},
        {EDQUOT, IDS_REASON_DQUOT},
        {EXDEV, IDS_REASON_XDEV},
        {EEXIST, IDS_REASON_EXIST},
        {EAGAIN, IDS_REASON_AGAIN},
        {EINTR, IDS_REASON_INTR},
        {ESTALE, IDS_REASON_STALE},
        {ENOTSUP, IDS_REASON_NOTSUP},
        {EOPNOTSUPP, IDS_REASON_NOTSUP},
        {EMLINK, IDS_REASON_MLINK},
        {EINVAL, IDS_REASON_INVAL},
        {ETXTBSY, IDS_REASON_TXTBSY},
        {ENOTEMPTY, IDS_REASON_NOTEMPTY},
        {EMFILE, IDS_REASON_MFILE},
        {ENFILE, IDS_REASON_MFILE},
        {ECANCELED, IDS_REASON_CANCELED},
        // Windows: a program that holds the file without sharing it keeps it from being
        // replaced, whether it reads or writes.
        {EREADERHOLDS, IDS_REASON_OPEN_ELSEWHERE},
        {EHELDUNSHARED, IDS_REASON_OPEN_ELSEWHERE},
    };
    for (const auto& reason : kReasons) {
        if (reason.nError == nError) {
            return Load(reason.nID);
        }
    }
    // The system's own words would be in its language, not the window's: the number
    // alone, which a reference can look up.
    CString str;
    str.Format(Load(IDS_REASON_OTHER), nError);
    return str;
}

// The switch has no default, so a compiler that checks enum switches can point out a status left
// without a case. The arguments of each Format must keep the order and number that its string
// expects.
Outcome ListingOutcome(const LogOpen& result, LPCSTR pszPath) {
    switch (result.status) {
        case LogOpenStatus::Read:
            // A tail cut off mid-record is then the change's doing: the change is the news.
            if (result.bChanged) {
                Outcome outcome{{}, MB_ICONWARNING};
                outcome.strText.Format(Load(IDS_LIST_CHANGED), pszPath,
                                       GroupedCount(result.nRecords).GetString());
                return outcome;
            }
            // Reached when the log did not change during the read, so the leftover bytes belong to
            // the file as it stands. The records were still listed, hence the information icon.
            if (result.nTrailingBytes > 0) {
                Outcome outcome{{}, MB_ICONINFORMATION};
                outcome.strText.Format(Load(IDS_LIST_TRAILING), pszPath,
                                       GroupedCount(result.nRecords).GetString(),
                                       GroupedCount(result.nTrailingBytes).GetString());
                return outcome;
            }
            // A plain successful read yields the empty text, which means that no box is needed.
            return {};
        case LogOpenStatus::NoKind:
            return PathMessage(IDS_LIST_NO_KIND, pszPath, MB_ICONWARNING);
        case LogOpenStatus::OpenFailed:
            return PathReasonMessage(IDS_LIST_OPEN_FAILED, pszPath, result.nError, MB_ICONWARNING);
        // A stopped read shares the text of a failed one, with the reason taken from nError in
        // both cases.
        case LogOpenStatus::ReadFailed:
        case LogOpenStatus::Stopped:
            return PathReasonMessage(IDS_LIST_READ_FAILED, pszPath, result.nError, MB_ICONERROR);
        // Gives two counts, nRecords and then nRecordsInFile, so that the user can see how the one
        // compares with the other.
        case LogOpenStatus::NoMemory: {
            Outcome outcome{{}, MB_ICONERROR};
            outcome.strText.Format(Load(IDS_LIST_NO_MEMORY), pszPath,
                                   GroupedCount(result.nRecords).GetString(),
                                   GroupedCount(result.nRecordsInFile).GetString());
            return outcome;
        }
    }
    return {};
}

// The same test decides on the writers' note at the end of RepairOutcome, so refilling the list
// and that note cannot disagree about whether the log was replaced.
bool RepairChangedTheLog(const RepairReport& report) {
    return RepairReplacedTheLog(report.status);
}

// Stages matter here: the switch sets the main sentence, the check for an empty text follows, and
// the notes come last. A note appended before that check would hide a status that has no sentence
// of its own.
Outcome RepairOutcome(const RepairReport& report, LPCSTR pszPath) {
    Outcome outcome;
    switch (report.status) {
        case RepairStatus::Repaired:
        case RepairStatus::NotDurable:
        case RepairStatus::NotClean:
        case RepairStatus::LateKept: {
            // These four share one sentence with the figures. Repaired alone gets the information
            // icon; the others carry a note the user should act on or know about, so they warn.
            outcome.nIcon =
                report.status == RepairStatus::Repaired ? MB_ICONINFORMATION : MB_ICONWARNING;
            // The difference of the two counts: 1,000 records before and 990 after are told as 10
            // dropped.
            const int64_t nDropped = report.nRecordsBefore - report.nRecordsAfter;
            // A repair that does not name its backup keeps it under the log's path
            // with ".bak" appended.
            const CString strBackup =
                report.szBackup[0] != '\0' ? CString(report.szBackup) : CString(pszPath) + ".bak";
            outcome.strText.Format(
                Load(IDS_FIX_REPAIRED), pszPath, GroupedCount(report.nRecordsBefore).GetString(),
                GroupedCount(report.nRecordsAfter).GetString(), GroupedCount(nDropped).GetString(),
                GroupedCount(report.nMoved).GetString(), strBackup.GetString());
            // The notes from here on are joined without any separator, so each string has to bring
            // its own space or line break. Their order in the code is their order in the box.
            if (report.nTrailingBytes > 0) {
                CString strTrailing;
                strTrailing.Format(Load(IDS_FIX_TRAILING),
                                   GroupedCount(report.nTrailingBytes).GetString());
                outcome.strText += strTrailing;
            }
            // A count of one adds nothing; the note is for a log that has further names.
            if (report.nLogNames > 1) {
                CString strNames;
                strNames.Format(Load(IDS_FIX_OTHER_NAMES), report.nLogNames);
                outcome.strText += strNames;
            }
            if (report.nLateRecords > 0) {
                CString strLate;
                strLate.Format(Load(IDS_FIX_LATE_TAKEN),
                               GroupedCount(report.nLateRecords).GetString());
                outcome.strText += strLate;
            }
            // Stays empty for Repaired, so appending it below changes nothing. The status has a
            // single value, so at most one of the three notes is added.
            CString strNote;
            if (report.status == RepairStatus::NotDurable) {
                strNote.Format(Load(IDS_FIX_NOT_DURABLE), ReasonText(report.nError).GetString());
            } else if (report.status == RepairStatus::NotClean) {
                strNote.Format(Load(IDS_FIX_NOT_CLEAN), report.szLeftover,
                               ReasonText(report.nError).GetString());
            } else if (report.status == RepairStatus::LateKept) {
                // Where the bytes are is all the user needs: another repair would not take
                // them in.
                strNote.Format(Load(IDS_FIX_LATE_KEPT), GroupedCount(report.nLateBytes).GetString(),
                               report.szLate);
            }
            outcome.strText += strNote;
            break;
        }
        case RepairStatus::NothingToRepair: {
            // Settling what an interrupted repair left may have put the backup back: the
            // note on it below says what became of it.
            const bool bSettled =
                report.recovery == Recovery::Finished || report.recovery == Recovery::Undone;
            // Both wordings take the path alone. The settled one is chosen on the same recovery
            // values that add the note at the end, so the two appear together.
            outcome = PathMessage(bSettled ? IDS_FIX_NOTHING_SETTLED : IDS_FIX_NOTHING, pszPath,
                                  MB_ICONINFORMATION);
            break;
        }
        case RepairStatus::Planned:
            outcome = PathMessage(IDS_FIX_PLANNED, pszPath, MB_ICONINFORMATION);
            break;
        case RepairStatus::NoKind:
            outcome = PathMessage(IDS_FIX_NO_KIND, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::KindMismatch:
            outcome = PathMessage(IDS_FIX_KIND_MISMATCH, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::BackupName:
            outcome = PathMessage(IDS_FIX_BACKUP_NAME, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::LinkNotLog:
            outcome = PathMessage(IDS_FIX_LINK_NOT_LOG, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::ForeignLink:
            outcome = PathMessage(IDS_FIX_FOREIGN_LINK, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::NotOwner:
            outcome = PathMessage(IDS_FIX_NOT_OWNER, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::BackupNotFile:
            // Filled in directly rather than through PathMessage, because the sentence names a
            // second file besides the log; the next two cases do the same.
            outcome.nIcon = MB_ICONWARNING;
            outcome.strText.Format(Load(IDS_FIX_BACKUP_NOT_FILE), pszPath, report.szBackup);
            break;
        case RepairStatus::Leftover:
            outcome.nIcon = MB_ICONWARNING;
            outcome.strText.Format(Load(IDS_FIX_LEFTOVER), pszPath, report.szLeftover);
            break;
        case RepairStatus::NamesTaken:
            outcome.nIcon = MB_ICONWARNING;
            outcome.strText.Format(Load(IDS_FIX_NAMES_TAKEN), pszPath, report.szLeftover,
                                   UserText(report.nBlockingOwner).GetString());
            break;
        case RepairStatus::MountPoint:
            outcome = PathMessage(IDS_FIX_MOUNT_POINT, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::Stopped:
            outcome = PathMessage(IDS_FIX_STOPPED, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::NameTooLong:
            outcome = PathMessage(IDS_FIX_NAME_TOO_LONG, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::BackupNameTooLong:
            outcome = PathMessage(IDS_FIX_BACKUP_NAME_TOO_LONG, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::PathChanged:
            outcome = PathMessage(IDS_FIX_PATH_CHANGED, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::OpenFailed:
            outcome =
                PathReasonMessage(IDS_FIX_OPEN_FAILED, pszPath, report.nError, MB_ICONWARNING);
            break;
        case RepairStatus::WriterOpen:
            outcome = PathMessage(IDS_FIX_WRITER_OPEN, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::Busy:
            outcome = PathMessage(IDS_FIX_BUSY, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::Interrupted: {
            // For an interrupted repair, step tells what ended it. When there are no words for
            // that, the sentence that names no cause is used.
            const CString strWhat = RepairStepText(report.step);
            if (strWhat.IsEmpty()) {
                outcome = PathMessage(IDS_FIX_INTERRUPTED, pszPath, MB_ICONWARNING);
            } else {
                outcome.nIcon = MB_ICONWARNING;
                outcome.strText.Format(Load(IDS_FIX_INTERRUPTED_BY), pszPath, strWhat.GetString());
            }
            break;
        }
        case RepairStatus::ReadFailed:
            outcome = PathReasonMessage(IDS_FIX_READ_FAILED, pszPath, report.nError, MB_ICONERROR);
            break;
        case RepairStatus::TooLarge:
            outcome = PathMessage(IDS_FIX_TOO_LARGE, pszPath, MB_ICONWARNING);
            break;
        case RepairStatus::NoMemory:
            // A need of zero means that the report carries no sizes, so the sentence without
            // figures is used.
            if (report.nMemoryNeeded != 0) {
                outcome.nIcon = MB_ICONERROR;
                outcome.strText.Format(
                    Load(IDS_FIX_NO_MEMORY_SIZES), pszPath,
                    GroupedCount(MegabytesUp(report.nMemoryNeeded)).GetString(),
                    GroupedCount(MegabytesDown(report.nMemoryAvailable)).GetString());
            } else {
                outcome = PathMessage(IDS_FIX_NO_MEMORY, pszPath, MB_ICONERROR);
            }
            break;
        case RepairStatus::Failed: {
            outcome.nIcon = MB_ICONERROR;
            // The step tells where the repair failed and nError why. Without words for the step,
            // the other sentence keeps the path and the reason, and its string takes two arguments
            // instead of three.
            const CString strStep = RepairStepText(report.step);
            if (strStep.IsEmpty()) {
                outcome.strText.Format(Load(IDS_FIX_FAILED_SOMEWHERE), pszPath,
                                       ReasonText(report.nError).GetString());
            } else {
                outcome.strText.Format(Load(IDS_FIX_FAILED), pszPath, strStep.GetString(),
                                       ReasonText(report.nError).GetString());
            }
            break;
        }
    }
    // Tests the text rather than the status, so it also covers a sentence that came out empty. The
    // status number is given so that the case can still be told apart.
    if (outcome.strText.IsEmpty()) {
        // A status added to the repair after this table was written still gets a word.
        outcome.nIcon = MB_ICONWARNING;
        outcome.strText.Format(Load(IDS_FIX_UNKNOWN), pszPath, static_cast<int>(report.status));
    }
    // Added whatever the status, since an earlier repair may have been settled before this one was
    // refused or failed. Both strings take nLeftovers as their one argument; other recovery values
    // add nothing.
    if (report.recovery == Recovery::Finished || report.recovery == Recovery::Undone) {
        CString strRecovery;
        strRecovery.Format(Load(report.recovery == Recovery::Finished ? IDS_FIX_FINISHED_EARLIER
                                                                      : IDS_FIX_UNDID_EARLIER),
                           report.nLeftovers);
        outcome.strText += strRecovery;
    }
    // Whether writers were kept out matters only where the repaired log took the log's
    // place: a repair refused or put back left the log where its writers write.
    if (report.bWritersUnchecked && RepairReplacedTheLog(report.status)) {
        outcome.strText += Load(IDS_FIX_WRITERS_UNCHECKED);
    }
    return outcome;
}
