#include "cli/Commands.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "datalog/LogRepair.h"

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
            return std::strerror(nError);
    }
}

// Flushes stdout and turns a failed write into the trouble status.
int FinishOutput(int nStatus) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintError("standard output: %s", std::strerror(errno ? errno : EIO));
        return kExitTrouble;
    }
    return nStatus;
}

// One line on stderr for a report that did not get through; false for those that did.
bool ReportRepairError(const char* pszPath, const RepairReport& report) {
    switch (report.status) {
        case RepairStatus::Repaired:
        case RepairStatus::Planned:
            return false;
        case RepairStatus::NoKind:
            PrintError("%s: no kind letter (X, M, H or D) before the first '.' of the file's name",
                       pszPath);
            break;
        case RepairStatus::KindMismatch:
            PrintError(
                "%s: the letters before the first and the last '.' of the name are "
                "different kinds; left alone",
                pszPath);
            break;
        case RepairStatus::NameTooLong:
            PrintError("%s: path too long for the backup or temporary name; left alone", pszPath);
            break;
        case RepairStatus::OpenFailed:
            PrintError("%s: cannot open: %s", pszPath, Reason(report.nError));
            break;
        case RepairStatus::ReadFailed:
            PrintError("%s: cannot read: %s", pszPath, Reason(report.nError));
            break;
        case RepairStatus::TooLarge:
            PrintError("%s: too large to repair (2 GiB or more)", pszPath);
            break;
        case RepairStatus::Failed:
            PrintError("%s: cannot %s: %s; the log is as it was", pszPath, report.pszStep,
                       Reason(report.nError));
            break;
        case RepairStatus::NotDurable:
            PrintError("%s: repaired, but cannot %s: %s", pszPath, report.pszStep,
                       Reason(report.nError));
            break;
    }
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
    }
    if (!out.Flush()) {
        PrintError("standard output: %s", std::strerror(out.Error()));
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
            pszPath, KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
            static_cast<long long>(report.nTrailingBytes),
            static_cast<long long>(report.nOutOfOrder),
            static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
            static_cast<long long>(report.nOffPeriod),
            report.bChanges ? "needs repair" : "nothing to repair");
        if (report.bChanges && nStatus == kExitOk) {
            nStatus = kExitChanges;
        }
    }
    return FinishOutput(nStatus);
}

int RunRepair(const std::vector<const char*>& paths, bool bDryRun) {
    int nStatus = kExitOk;
    for (const char* pszPath : paths) {
        const RepairReport report = RepairLogFile(pszPath, bDryRun);
        const bool bReplaced =
            report.status == RepairStatus::Repaired || report.status == RepairStatus::NotDurable;
        if (bReplaced || report.status == RepairStatus::Planned) {
            std::printf(
                "%s: %s log, %lld records before, %lld after, %lld dropped, %lld moved, "
                "%lld trailing bytes dropped; ",
                pszPath, KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
                static_cast<long long>(report.nRecordsAfter),
                static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
                static_cast<long long>(report.nMoved),
                static_cast<long long>(report.nTrailingBytes));
            if (bReplaced) {
                std::printf("repaired, former contents in %s.bak\n", pszPath);
            } else {
                std::printf("dry run, nothing written\n");
            }
        }
        if (ReportRepairError(pszPath, report)) {
            nStatus = kExitTrouble;
        }
    }
    return FinishOutput(nStatus);
}
