#include "cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cli/PrintableName.h"
#include "datalog/LogGaps.h"
#include "datalog/LogRepair.h"
#include "platform/os/Errors.h"
#include "platform/os/Files.h"
#include "platform/os/Signals.h"
#include "platform/os/System.h"

namespace {

const char* KindName(LogKind kind) {
    switch (kind) {
        case LogKind::Sample:
            return "sample";
        case LogKind::Minute:
            return "minute";
        case LogKind::Hour:
            return "hour";
        case LogKind::Day:
            return "day";
    }
    return "?";
}

// The file layer reports a file held by a writer as EBUSY and anything but a regular
// file as ENODEV; strerror's words for those would mislead.
const char* Reason(int nError) {
    switch (nError) {
        case EBUSY:
            return "locked: another program has it open for writing";
        case ENODEV:
            return "not a regular file";
        default:
            return os::ErrorText(nError);
    }
}

std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    va_list again;
    va_copy(again, args);
    const int nLength = std::vsnprintf(nullptr, 0, pszFormat, args);
    va_end(args);
    std::string text(nLength > 0 ? static_cast<size_t>(nLength) : 0, '\0');
    if (nLength > 0) {
        std::vsnprintf(text.data(), text.size() + 1, pszFormat, again);
    }
    va_end(again);
    return text;
}

// What became of standard output: a reader that went away (`| head`) closed it. pszAfter
// ends the line.
void PrintOutputError(int nError, const char* pszAfter = "") {
    if (nError == EPIPE || nError == EBADF) {
        PrintError("standard output closed%s", pszAfter);
    } else {
        PrintError("standard output: %s%s", os::ErrorText(nError ? nError : EIO), pszAfter);
    }
}

// After a file's lines: whether they got through. When they did not, says so: a reader that
// went away would hear of no further file, so the command stops before the next one, which
// is left untouched.
bool OutputGotThrough(bool bMoreFiles) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    PrintOutputError(errno, bMoreFiles ? "; stopped before the next file" : "");
    return false;
}

// Flushes stdout and turns a failed write into the trouble status.
int FinishOutput(int nStatus) {
    return OutputGotThrough(/*bMoreFiles=*/false) ? nStatus : kExitTrouble;
}

// The repair's memory figures in megabytes of 1,000,000 bytes: what it needs rounded up and
// what it could have rounded down, so that the two never read as enough.
unsigned long long MegabytesUp(uint64_t nBytes) {
    return nBytes / 1000000 + (nBytes % 1000000 != 0 ? 1 : 0);
}
unsigned long long MegabytesDown(uint64_t nBytes) {
    return nBytes / 1000000;
}

}  // namespace

std::string RepairTroubleLine(const char* pszPath, const RepairReport& report) {
    const std::string name = PrintableName(pszPath);
    const char* n = name.c_str();
    switch (report.status) {
        case RepairStatus::Repaired:
        case RepairStatus::NothingToRepair:
        case RepairStatus::Planned:
            return {};
        case RepairStatus::NoKind:
            return Format(
                "%s: no kind letter (X, M, H or D) before the first '.' of the file's name", n);
        case RepairStatus::KindMismatch:
            return Format(
                "%s: the letter before the first '.' of the name and the one before the last "
                "'.' of the path are not the same kind letter; left alone",
                n);
        case RepairStatus::BackupName:
            return Format(
                "%s: the name ends in \".bak\": a backup, never repaired as a log; left "
                "alone",
                n);
        case RepairStatus::LinkNotLog:
            return Format(
                "%s: the link points to a file that is not a log of this kind; left alone", n);
        case RepairStatus::ForeignLink:
            return Format("%s: a link on the way to the log is owned by another user; left alone",
                          n);
        case RepairStatus::NotOwner:
            return Format("%s: only the log's owner or root can repair it; left alone", n);
        case RepairStatus::BackupNotFile:
            return Format("%s: %s is %s; left alone", n, PrintableName(report.szBackup).c_str(),
                          report.nError == EISDIR ? "a directory" : "not a regular file or a link");
        case RepairStatus::Leftover:
            return Format(
                "%s: an interrupted repair left %s, which is not a file of the log's owner; "
                "left alone",
                n, PrintableName(report.szLeftover).c_str());
        case RepairStatus::NamesTaken: {
            const std::string user = os::UserName(report.nBlockingOwner);
            return Format("%s: %s belongs to %s and no further work name is free; left alone", n,
                          PrintableName(report.szLeftover).c_str(),
                          user.empty() ? "another user" : PrintableName(user.c_str()).c_str());
        }
        case RepairStatus::MountPoint:
            return Format("%s: the log is a mount point and cannot be replaced; left alone", n);
        case RepairStatus::Stopped:
            return Format("%s: stopped on request; the log is as it was", n);
        case RepairStatus::NameTooLong:
            return Format("%s: path too long for the backup or temporary name; left alone", n);
        case RepairStatus::BackupNameTooLong:
            return Format("%s: the backup's name would be too long; left alone", n);
        case RepairStatus::PathChanged:
            return Format("%s: the path changed while it was read; try again", n);
        case RepairStatus::OpenFailed:
            return Format("%s: cannot open: %s", n, Reason(report.nError));
        case RepairStatus::WriterOpen:
            return Format("%s: the log is open for writing by another program; left alone", n);
        case RepairStatus::Busy:
            return Format("%s: another repair of this log is running; left alone", n);
        case RepairStatus::Interrupted:
            return Format("%s: %s; the log is as it was", n, report.pszStep);
        case RepairStatus::ReadFailed:
            return Format("%s: cannot read: %s", n, Reason(report.nError));
        case RepairStatus::TooLarge:
            return Format("%s: too large to repair (2 GiB or more); left alone", n);
        case RepairStatus::NoMemory:
            if (report.nMemoryNeeded != 0) {
                return Format(
                    "%s: too little memory: %llu MB needed, %llu MB available; the log is as it "
                    "was",
                    n, MegabytesUp(report.nMemoryNeeded), MegabytesDown(report.nMemoryAvailable));
            }
            return Format("%s: not enough memory to repair it; the log is as it was", n);
        case RepairStatus::Failed:
            return Format("%s: cannot %s: %s; the log is as it was", n, report.pszStep,
                          Reason(report.nError));
        case RepairStatus::NotDurable:
            return Format("%s: repaired, but cannot %s: %s", n, report.pszStep,
                          Reason(report.nError));
        case RepairStatus::NotClean:
            return Format("%s: repaired; could not remove %s: %s", n,
                          PrintableName(report.szLeftover).c_str(), Reason(report.nError));
        case RepairStatus::LateKept:
            // The bytes are safe where they are: that file is no work name, and no repair
            // replaces or removes it.
            return Format(
                "%s: repaired, but %lld bytes that a program wrote into the former log during "
                "the repair could not be taken in; they are kept in %s",
                n, static_cast<long long>(report.nLateBytes), PrintableName(report.szLate).c_str());
    }
    // A status added to the repair after these words were written still gets a line.
    return Format("%s: the repair ended in a way this program has no words for (status %d)", n,
                  static_cast<int>(report.status));
}

std::string RepairReportLines(const char* pszPath, const RepairReport& report) {
    const std::string name = PrintableName(pszPath);
    std::string lines;
    if (report.recovery == Recovery::Finished || report.recovery == Recovery::Undone) {
        lines += Format("%s: %s the interrupted repair that left %d work name%s beside it\n",
                        name.c_str(), report.recovery == Recovery::Finished ? "finished" : "undid",
                        report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
    } else if (report.recovery == Recovery::Found) {
        lines += Format(
            "%s: an interrupted repair left %d work name%s beside it; a repair finishes or "
            "undoes it\n",
            name.c_str(), report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
    }
    const bool bReplaced = RepairReplacedTheLog(report.status);
    if (!bReplaced && report.status != RepairStatus::Planned &&
        report.status != RepairStatus::NothingToRepair) {
        return lines;
    }
    lines += Format(
        "%s: %s log, %lld records before, %lld after, %lld dropped, %lld moved, %lld trailing "
        "bytes dropped; ",
        name.c_str(), KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
        static_cast<long long>(report.nRecordsAfter),
        static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
        static_cast<long long>(report.nMoved), static_cast<long long>(report.nTrailingBytes));
    if (report.status == RepairStatus::NothingToRepair) {
        return lines + "nothing to repair, left untouched\n";
    }
    if (report.status == RepairStatus::Planned) {
        return lines + "dry run, nothing written\n";
    }
    lines += Format("repaired, former contents in %s", PrintableName(report.szBackup).c_str());
    if (report.nLogNames > 1) {
        lines += Format("; the log has %u names, the other%s keep%s the former contents",
                        report.nLogNames, report.nLogNames == 2 ? "" : "s",
                        report.nLogNames == 2 ? "s" : "");
    }
    if (report.bWritersUnchecked) {
        lines += "; writers could not be kept out (no lease on this file)";
    }
    if (report.nLateRecords > 0) {
        lines += Format("; %lld record%s written meanwhile taken in",
                        static_cast<long long>(report.nLateRecords),
                        report.nLateRecords == 1 ? "" : "s");
    }
    return lines + "\n";
}

namespace {

// One line on stderr for a report that did not get through, or for a repair that did with
// something left to say; false for those that went as they should.
bool ReportRepairError(const char* pszPath, const RepairReport& report) {
    const std::string line = RepairTroubleLine(pszPath, report);
    if (line.empty()) {
        return false;
    }
    PrintError("%s", line.c_str());
    return true;
}

// The identity of the file a path names, links followed; for naming a log once per command.
bool FileIdentity(const char* pszPath, std::pair<uint64_t, uint64_t>& id) {
    os::FileFacts facts;
    if (!os::GetPathFacts(pszPath, facts)) {
        return false;
    }
    id = {facts.nVolume, facts.nIndex};
    return true;
}

}  // namespace

void PrintError(const char* pszFormat, ...) {
    std::fflush(stdout);  // keep stdout and stderr in order on a shared terminal
    std::fputs("quarnel-cli: ", stderr);
    va_list args;
    va_start(args, pszFormat);
    std::vfprintf(stderr, pszFormat, args);
    va_end(args);
    std::fputc('\n', stderr);
}

int RunList(const char* pszPath, ListingFormat format) {
    OutputBuffer out;
    ListingWriter writer(format, out);
    const ListResult result = ListLogRecords(pszPath, writer);
    const std::string name = PrintableName(pszPath);
    switch (result.status) {
        case ListStatus::Listed:
            break;
        case ListStatus::NoKind:
            PrintError("%s: no kind letter (X, M, H or D) before the last '.' of the path",
                       name.c_str());
            return kExitTrouble;
        case ListStatus::OpenFailed:
            out.Discard();
            PrintError("%s: cannot open: %s", name.c_str(), Reason(result.nError));
            return kExitTrouble;
        case ListStatus::ReadFailed:
            out.Discard();
            PrintError("%s: cannot read: %s", name.c_str(), Reason(result.nError));
            return kExitTrouble;
        case ListStatus::NoMemory:
            out.Discard();
            PrintError("%s: not enough memory to list it", name.c_str());
            return kExitTrouble;
    }
    if (!out.Flush()) {
        PrintOutputError(out.Error());
        return kExitTrouble;
    }
    // What was read is printed all the same: it is what the log held up to the change, and
    // the line below says that it need not be the log as it stands now.
    if (result.bChanged) {
        PrintError("%s: the log changed while it was read", name.c_str());
        return kExitTrouble;
    }
    return kExitOk;
}

namespace {

// check of one file: its lines on stdout, or its trouble on stderr; the exit status it
// asks for.
int CheckOne(const char* pszPath) {
    const RepairReport report = RepairLogFile(pszPath, /*bDryRun=*/true);
    if (ReportRepairError(pszPath, report)) {
        return kExitTrouble;
    }
    const std::string name = PrintableName(pszPath);
    int nStatus = kExitOk;
    std::printf(
        "%s: %s log, %lld records, %lld trailing bytes, %lld out of order, %lld repeated, "
        "%lld off period; %s\n",
        name.c_str(), KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
        static_cast<long long>(report.nTrailingBytes), static_cast<long long>(report.nOutOfOrder),
        static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
        static_cast<long long>(report.nOffPeriod),
        report.bChanges ? "needs repair" : "nothing to repair");
    // A missing period is no fault a repair could mend, so it leaves the status alone.
    if (PeriodSeconds(report.kind) != 0) {
        PeriodGaps gaps;
        int nError = 0;
        if (CountMissingPeriodsInFile(pszPath, report.kind, gaps, nError)) {
            char szGaps[128];
            FormatPeriodGaps(report.kind, gaps, szGaps, sizeof szGaps);
            std::printf("%s: %s\n", name.c_str(), szGaps);
        } else {
            PrintError("%s: cannot count missing periods: %s", name.c_str(), Reason(nError));
            nStatus = kExitTrouble;
        }
    }
    if (report.recovery == Recovery::Found) {
        std::printf(
            "%s: an interrupted repair left %d work name%s beside it; a repair "
            "finishes or undoes it\n",
            name.c_str(), report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
    }
    const bool bWouldChange = report.bChanges || report.recovery == Recovery::Found;
    return bWouldChange && nStatus == kExitOk ? kExitChanges : nStatus;
}

// repair of one file: its lines on stdout and its trouble on stderr; the exit status it
// asks for. bStopped: a stop request ended it, and the command with it.
int RepairOne(const char* pszPath, bool bDryRun, bool& bStopped) {
    const RepairReport report = RepairLogFile(pszPath, bDryRun);
    std::fputs(RepairReportLines(pszPath, report).c_str(), stdout);
    bStopped = report.status == RepairStatus::Stopped;
    return ReportRepairError(pszPath, report) ? kExitTrouble : kExitOk;
}

}  // namespace

int RunCheck(const std::vector<const char*>& paths) {
    int nStatus = kExitOk;
    for (size_t i = 0; i < paths.size(); ++i) {
        nStatus = std::max(nStatus, CheckOne(paths[i]));
        if (!OutputGotThrough(i + 1 < paths.size())) {
            return kExitTrouble;
        }
    }
    return nStatus;
}

int RunRepair(const std::vector<const char*>& paths, bool bDryRun) {
    int nStatus = kExitOk;
    // A log named twice is repaired once: a second repair would find it in order, but the
    // names are told apart before the first repair gives the log a new identity.
    std::vector<std::pair<uint64_t, uint64_t>> ids(paths.size());
    std::vector<bool> known(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        known[i] = FileIdentity(paths[i], ids[i]);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const char* pszPath = paths[i];
        if (os::StopRequested()) {
            PrintError("stopped on request before %s; it and the files after it are untouched",
                       PrintableName(pszPath).c_str());
            return FinishOutput(kExitTrouble);
        }
        const auto first = std::find(ids.begin(), ids.begin() + i, ids[i]);
        bool bStopped = false;
        if (known[i] && first != ids.begin() + i && known[first - ids.begin()]) {
            std::printf("%s: named before in this command; handled once\n",
                        PrintableName(pszPath).c_str());
        } else {
            nStatus = std::max(nStatus, RepairOne(pszPath, bDryRun, bStopped));
        }
        // The file is finished or rolled back by now: a stop or a reader gone ends the
        // command here, before the next file is touched.
        if (bStopped) {
            return FinishOutput(kExitTrouble);
        }
        if (!OutputGotThrough(i + 1 < paths.size())) {
            return kExitTrouble;
        }
    }
    return nStatus;
}
