#include "cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "datalog/LogGaps.h"
#include "datalog/LogRepair.h"
#include "platform/os/Errors.h"
#include "platform/os/Files.h"
#include "platform/os/Signals.h"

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

// A file name as printed: control characters escaped, so that a name with a newline in it
// cannot pass for a line of its own.
std::string Printable(const char* pszPath) {
    std::string out;
    for (const char* p = pszPath; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char szHex[5];
            std::snprintf(szHex, sizeof szHex, "\\x%02X", c);
            out += szHex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void PrintOutputError(int nError) {
    if (nError == EBADF) {
        PrintError("standard output is closed");
    } else {
        PrintError("standard output: %s", os::ErrorText(nError ? nError : EIO));
    }
}

// Flushes stdout and turns a failed write into the trouble status.
int FinishOutput(int nStatus) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintOutputError(errno);
        return kExitTrouble;
    }
    return nStatus;
}

// One line on stderr for a report that did not get through; false for those that did.
bool ReportRepairError(const char* pszPath, const RepairReport& report) {
    const std::string name = Printable(pszPath);
    const char* n = name.c_str();
    switch (report.status) {
        case RepairStatus::Repaired:
        case RepairStatus::NothingToRepair:
        case RepairStatus::Planned:
            return false;
        case RepairStatus::NoKind:
            PrintError("%s: no kind letter (X, M, H or D) before the first '.' of the file's name",
                       n);
            break;
        case RepairStatus::KindMismatch:
            PrintError(
                "%s: the letters before the first and the last '.' of the name are different "
                "kinds; left alone",
                n);
            break;
        case RepairStatus::LinkNotLog:
            PrintError("%s: the link points to a file that is not a log of this kind; left alone",
                       n);
            break;
        case RepairStatus::ForeignLink:
            PrintError("%s: a link on the way to the log is owned by another user; left alone", n);
            break;
        case RepairStatus::NotOwner:
            PrintError("%s: only the log's owner or root can repair it; left alone", n);
            break;
        case RepairStatus::BackupNotFile:
            PrintError("%s: %s is %s; left alone", n, Printable(report.szBackup).c_str(),
                       report.nError == EISDIR ? "a directory" : "not a regular file or a link");
            break;
        case RepairStatus::Leftover:
            PrintError(
                "%s: an interrupted repair left %s, which is not a file of the log's owner; "
                "left alone",
                n, Printable(report.szLeftover).c_str());
            break;
        case RepairStatus::MountPoint:
            PrintError("%s: the log is a mount point and cannot be replaced; left alone", n);
            break;
        case RepairStatus::Stopped:
            PrintError("%s: stopped on request; the log is as it was", n);
            break;
        case RepairStatus::NameTooLong:
            PrintError("%s: path too long for the backup or temporary name; left alone", n);
            break;
        case RepairStatus::OpenFailed:
            PrintError("%s: cannot open: %s", n, Reason(report.nError));
            break;
        case RepairStatus::WriterOpen:
            PrintError("%s: the log is open for writing by another program; left alone", n);
            break;
        case RepairStatus::Busy:
            PrintError("%s: another repair of this log is running; left alone", n);
            break;
        case RepairStatus::Interrupted:
            PrintError("%s: %s; the log is as it was", n, report.pszStep);
            break;
        case RepairStatus::ReadFailed:
            PrintError("%s: cannot read: %s", n, Reason(report.nError));
            break;
        case RepairStatus::TooLarge:
            PrintError("%s: too large to repair (2 GiB or more); left alone", n);
            break;
        case RepairStatus::NoMemory:
            PrintError("%s: not enough memory to repair it; the log is as it was", n);
            break;
        case RepairStatus::Failed:
            PrintError("%s: cannot %s: %s; the log is as it was", n, report.pszStep,
                       Reason(report.nError));
            break;
        case RepairStatus::NotDurable:
            PrintError("%s: repaired, but cannot %s: %s", n, report.pszStep, Reason(report.nError));
            break;
    }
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
    switch (result.status) {
        case ListStatus::Listed:
            break;
        case ListStatus::NoKind:
            PrintError("%s: no kind letter (X, M, H or D) before the last '.' of the path",
                       pszPath);
            return kExitTrouble;
        case ListStatus::OpenFailed:
            out.Discard();
            PrintError("%s: cannot open: %s", pszPath, Reason(result.nError));
            return kExitTrouble;
        case ListStatus::ReadFailed:
            out.Discard();
            PrintError("%s: cannot read: %s", pszPath, Reason(result.nError));
            return kExitTrouble;
        case ListStatus::NoMemory:
            out.Discard();
            PrintError("%s: not enough memory to list it", pszPath);
            return kExitTrouble;
    }
    if (!out.Flush()) {
        PrintOutputError(out.Error());
        return kExitTrouble;
    }
    return kExitOk;
}

int RunCheck(const std::vector<const char*>& paths) {
    int nStatus = kExitOk;
    for (const char* pszPath : paths) {
        const RepairReport report = RepairLogFile(pszPath, /*bDryRun=*/true);
        if (ReportRepairError(pszPath, report)) {
            nStatus = kExitTrouble;
            continue;
        }
        std::printf(
            "%s: %s log, %lld records, %lld trailing bytes, %lld out of order, %lld repeated, "
            "%lld off period; %s\n",
            Printable(pszPath).c_str(), KindName(report.kind),
            static_cast<long long>(report.nRecordsBefore),
            static_cast<long long>(report.nTrailingBytes),
            static_cast<long long>(report.nOutOfOrder),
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
                std::printf("%s: %s\n", Printable(pszPath).c_str(), szGaps);
            } else {
                PrintError("%s: cannot count missing periods: %s", Printable(pszPath).c_str(),
                           Reason(nError));
                nStatus = kExitTrouble;
            }
        }
        if (report.recovery == Recovery::Found) {
            std::printf(
                "%s: an interrupted repair left %d work name%s beside it; a repair "
                "finishes or undoes it\n",
                Printable(pszPath).c_str(), report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
        }
        const bool bWouldChange = report.bChanges || report.recovery == Recovery::Found;
        if (bWouldChange && nStatus == kExitOk) {
            nStatus = kExitChanges;
        }
    }
    return FinishOutput(nStatus);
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
        const std::string name = Printable(pszPath);
        if (os::StopRequested()) {
            PrintError("stopped on request before %s; it and the files after it are untouched",
                       name.c_str());
            return FinishOutput(kExitTrouble);
        }
        const auto first = std::find(ids.begin(), ids.begin() + i, ids[i]);
        if (known[i] && first != ids.begin() + i && known[first - ids.begin()]) {
            std::printf("%s: named before in this command; handled once\n", name.c_str());
            continue;
        }
        const RepairReport report = RepairLogFile(pszPath, bDryRun);
        if (report.recovery == Recovery::Finished || report.recovery == Recovery::Undone) {
            std::printf("%s: %s the interrupted repair that left %d work name%s beside it\n",
                        name.c_str(), report.recovery == Recovery::Finished ? "finished" : "undid",
                        report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
        } else if (report.recovery == Recovery::Found) {
            std::printf(
                "%s: an interrupted repair left %d work name%s beside it; a repair "
                "finishes or undoes it\n",
                name.c_str(), report.nLeftovers, report.nLeftovers == 1 ? "" : "s");
        }
        const bool bReplaced =
            report.status == RepairStatus::Repaired || report.status == RepairStatus::NotDurable;
        if (bReplaced || report.status == RepairStatus::Planned ||
            report.status == RepairStatus::NothingToRepair) {
            std::printf(
                "%s: %s log, %lld records before, %lld after, %lld dropped, %lld moved, "
                "%lld trailing bytes dropped; ",
                name.c_str(), KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
                static_cast<long long>(report.nRecordsAfter),
                static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
                static_cast<long long>(report.nMoved),
                static_cast<long long>(report.nTrailingBytes));
            if (bReplaced) {
                std::printf("repaired, former contents in %s", Printable(report.szBackup).c_str());
                if (report.nLogNames > 1) {
                    std::printf("; the log has %u names, the other%s keep%s the former contents",
                                report.nLogNames, report.nLogNames == 2 ? "" : "s",
                                report.nLogNames == 2 ? "s" : "");
                }
                std::printf(report.bWritersUnchecked
                                ? "; writers could not be kept out (no lease on this file)\n"
                                : "\n");
            } else if (report.status == RepairStatus::NothingToRepair) {
                std::printf("nothing to repair, left untouched\n");
            } else {
                std::printf("dry run, nothing written\n");
            }
        }
        if (ReportRepairError(pszPath, report)) {
            nStatus = kExitTrouble;
        }
        if (report.status == RepairStatus::Stopped) {
            return FinishOutput(kExitTrouble);
        }
    }
    return FinishOutput(nStatus);
}
