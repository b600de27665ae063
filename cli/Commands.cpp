#include "cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/JsonLine.h"
#include "cli/PrintableName.h"
#include "cli/WorkList.h"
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

const char* RepairStepWords(RepairStep step) {
    switch (step) {
        case RepairStep::None:
            return "";
        case RepairStep::Open:
            return "open";
        case RepairStep::FollowLink:
            return "follow the link";
        case RepairStep::SettleEarlier:
            return "settle what an earlier repair left";
        case RepairStep::LockLog:
            return "lock the log";
        case RepairStep::KeepWritersOut:
            return "keep writers out";
        case RepairStep::ReplacedWhileOpened:
            return "the log was replaced by another program while it was opened";
        case RepairStep::LookAtBackup:
            return "look at the backup";
        case RepairStep::KeepBackup:
            return "keep the backup";
        case RepairStep::LookForLeftovers:
            return "look for what an earlier repair left";
        case RepairStep::TrustLeftover:
            return "trust what an earlier repair left";
        case RepairStep::FindWorkName:
            return "find a free work name";
        case RepairStep::Read:
            return "read";
        case RepairStep::ShrankWhileRead:
            return "the log shrank while it was read";
        case RepairStep::Plan:
            return "repair";
        case RepairStep::StopRequested:
            return "stopped on request";
        case RepairStep::TerminalStop:
            return "stopped by the terminal";
        case RepairStep::WriterKnocked:
            return "a program opened the log for writing";
        case RepairStep::ReplaceImmutable:
            return "replace the log (it is immutable or append-only)";
        case RepairStep::WriteNewLog:
            return "write the new log";
        case RepairStep::GiveOwner:
            return "give the new log the log's owner";
        case RepairStep::LockNewLog:
            return "lock the new log";
        case RepairStep::LinkBackup:
            return "link the backup";
        case RepairStep::CopyBackup:
            return "copy the backup";
        case RepairStep::NameBackup:
            return "name the backup";
        case RepairStep::RenameBackup:
            return "rename the backup";
        case RepairStep::SyncFolder:
            return "sync the directory";
        case RepairStep::KeepEarlierBackup:
            return "keep the earlier backup";
        case RepairStep::ReplacedBeforeSwap:
            return "the log was replaced by another program";
        case RepairStep::FindLogAgain:
            return "find the log again";
        case RepairStep::NameNewLog:
            return "name the new log";
        case RepairStep::ReplaceLog:
            return "replace the log";
        case RepairStep::MadeAnewDuringSwap:
            return "a program made the log anew during the swap";
        case RepairStep::RemoveWorkName:
            return "remove a work name";
    }
    return "";
}

std::string RepairTroubleReason(const RepairReport& report) {
    switch (report.status) {
        case RepairStatus::Repaired:
        case RepairStatus::NothingToRepair:
        case RepairStatus::Planned:
            return {};
        case RepairStatus::NoKind:
            return Format("no kind letter (X, M, H or D) before the first '.' of the file's name");
        case RepairStatus::KindMismatch:
            return Format(
                "the letter before the first '.' of the name and the one before the last "
                "'.' of the path are not the same kind letter; left alone");
        case RepairStatus::BackupName:
            return Format(
                "the name ends in \".bak\": a backup, never repaired as a log; left "
                "alone");
        case RepairStatus::LinkNotLog:
            return Format("the link points to a file that is not a log of this kind; left alone");
        case RepairStatus::ForeignLink:
            return Format("a link on the way to the log is owned by another user; left alone");
        case RepairStatus::NotOwner:
            return Format("only the log's owner or root can repair it; left alone");
        case RepairStatus::BackupNotFile:
            return Format("%s is %s; left alone", PrintableName(report.szBackup).c_str(),
                          report.nError == EISDIR ? "a directory" : "not a regular file or a link");
        case RepairStatus::Leftover:
            return Format(
                "an interrupted repair left %s, which is not a file of the log's owner; "
                "left alone",
                PrintableName(report.szLeftover).c_str());
        case RepairStatus::NamesTaken: {
            const std::string user = os::UserName(report.nBlockingOwner);
            return Format("%s belongs to %s and no further work name is free; left alone",
                          PrintableName(report.szLeftover).c_str(),
                          user.empty() ? "another user" : PrintableName(user.c_str()).c_str());
        }
        case RepairStatus::MountPoint:
            return Format("the log is a mount point and cannot be replaced; left alone");
        case RepairStatus::Stopped:
            return Format("stopped on request; the log is as it was");
        case RepairStatus::NameTooLong:
            return Format("path too long for the backup or temporary name; left alone");
        case RepairStatus::BackupNameTooLong:
            return Format("the backup's name would be too long; left alone");
        case RepairStatus::PathChanged:
            return Format("the path changed while it was read; try again");
        case RepairStatus::OpenFailed:
            return Format("cannot open: %s", Reason(report.nError));
        case RepairStatus::WriterOpen:
            return Format("the log is open for writing by another program; left alone");
        case RepairStatus::Busy:
            return Format("another repair of this log is running; left alone");
        case RepairStatus::Interrupted:
            return Format("%s; the log is as it was", RepairStepWords(report.step));
        case RepairStatus::ReadFailed:
            return Format("cannot read: %s", Reason(report.nError));
        case RepairStatus::TooLarge:
            return Format("too large to repair (2 GiB or more); left alone");
        case RepairStatus::NoMemory:
            if (report.nMemoryNeeded != 0) {
                return Format(
                    "too little memory: %llu MB needed, %llu MB available; the log is as it "
                    "was",
                    MegabytesUp(report.nMemoryNeeded), MegabytesDown(report.nMemoryAvailable));
            }
            return Format("not enough memory to repair it; the log is as it was");
        case RepairStatus::Failed:
            return Format("cannot %s: %s; the log is as it was", RepairStepWords(report.step),
                          Reason(report.nError));
        case RepairStatus::NotDurable:
            return Format("repaired, but cannot %s: %s", RepairStepWords(report.step),
                          Reason(report.nError));
        case RepairStatus::NotClean:
            return Format("repaired; could not remove %s: %s",
                          PrintableName(report.szLeftover).c_str(), Reason(report.nError));
        case RepairStatus::LateKept:
            // The bytes are safe where they are: that file is no work name, and no repair
            // replaces or removes it.
            return Format(
                "repaired, but %lld bytes that a program wrote into the former log during "
                "the repair could not be taken in; they are kept in %s",
                static_cast<long long>(report.nLateBytes), PrintableName(report.szLate).c_str());
    }
    // A status added to the repair after these words were written still gets a line.
    return Format("the repair ended in a way this program has no words for (status %d)",
                  static_cast<int>(report.status));
}

std::string RepairTroubleLine(const char* pszPath, const RepairReport& report) {
    const std::string reason = RepairTroubleReason(report);
    return reason.empty() ? reason : PrintableName(pszPath) + ": " + reason;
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
    const LogOpen result = ListLogRecords(pszPath, writer);
    const std::string name = PrintableName(pszPath);
    switch (result.status) {
        case LogOpenStatus::Read:
            break;
        case LogOpenStatus::NoKind:
            PrintError("%s: no kind letter (X, M, H or D) before the last '.' of the path",
                       name.c_str());
            return kExitTrouble;
        case LogOpenStatus::OpenFailed:
            out.Discard();
            PrintError("%s: cannot open: %s", name.c_str(), Reason(result.nError));
            return kExitTrouble;
        case LogOpenStatus::ReadFailed:
        case LogOpenStatus::Stopped:
            out.Discard();
            PrintError("%s: cannot read: %s", name.c_str(), Reason(result.nError));
            return kExitTrouble;
        case LogOpenStatus::NoMemory:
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

// What one item of the work made: its lines for standard output and for standard error in
// the order they came, printed when every item before it is printed.
struct Outcome {
    struct Piece {
        bool bError;
        std::string text;
    };
    std::vector<Piece> pieces;
    int nStatus = kExitOk;
    bool bStopped = false;     // a stop request ended it (rolled back, or not begun)
    bool bNotStarted = false;  // a stop request came before it began: it is untouched
    bool bChanged = false;     // the log was replaced by its repair
    bool bNewId = false;       // the identity the log has after its repair
    FileId newId;

    void Out(std::string text) { pieces.push_back({false, std::move(text)}); }
    void Error(const std::string& text) { pieces.push_back({true, text}); }
};

// check and repair: what they were asked for.
struct Task {
    bool bRepair = false;
    RunOptions options;
};

// "2024-03-15T10:05:00": the log's calendar, which knows no time zone.
std::string IsoTime(int32_t nTime) {
    SYSTEMTIME st{};
    LogTimeToCalendar(nTime, st);
    return Format("%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
}

// The first fields of every line: the format, and the path as text and, where that text
// cannot be the path's bytes, as base64.
JsonLine JsonStart(const std::string& shown) {
    JsonLine line;
    line.Int("format", kJsonFormat).Text("path", shown.c_str());
    if (IsValidUtf8(shown.c_str())) {
        line.Null("path_base64");
    } else {
        line.Text("path_base64", Base64(shown.data(), shown.size()).c_str());
    }
    return line;
}

// Every field a line has, for an item that never got as far as a report: nulls, and the
// one that says why.
std::string JsonEmpty(const std::string& shown, const char* pszSameAs, const std::string& error) {
    JsonLine line = JsonStart(shown);
    for (const char* pszKey :
         {"kind",          "records",         "trailing_bytes", "out_of_order", "repeated",
          "off_period",    "missing_periods", "longest_gap",    "first_time",   "first_time_iso",
          "last_time",     "last_time_iso",   "would_change",   "changed",      "records_before",
          "records_after", "dropped",         "moved",          "backup",       "leftovers"}) {
        line.Null(pszKey);
    }
    if (pszSameAs) {
        line.Text("same_as", pszSameAs);
    } else {
        line.Null("same_as");
    }
    if (error.empty()) {
        line.Null("error");
    } else {
        line.Text("error", error.c_str());
    }
    return line.Null("warning").Line();
}

std::string JsonOf(const std::string& shown, const RepairReport& report, bool bRepair,
                   bool bDryRun) {
    const std::string reason = RepairTroubleReason(report);
    const bool bReplaced = RepairReplacedTheLog(report.status);
    const bool bCounted = bReplaced || report.status == RepairStatus::Planned ||
                          report.status == RepairStatus::NothingToRepair;
    if (!bCounted) {
        return JsonEmpty(shown, nullptr, reason);
    }
    JsonLine line = JsonStart(shown);
    line.Text("kind", KindName(report.kind))
        .Int("records", report.nRecordsBefore)
        .Int("trailing_bytes", report.nTrailingBytes)
        .Int("out_of_order", report.nOutOfOrder)
        .Int("repeated", report.nRecordsBefore - report.nRecordsAfter)
        .Int("off_period", report.nOffPeriod);
    if (report.bFacts && PeriodSeconds(report.kind) != 0) {
        line.Int("missing_periods", report.gaps.nMissing);
    } else {
        line.Null("missing_periods");
    }
    if (report.bFacts && report.gaps.nMissing > 0) {
        const int32_t nFrom = LogTimeOfCalendarSeconds(report.gaps.nLongestFrom);
        const int32_t nTo = LogTimeOfCalendarSeconds(report.gaps.nLongestTo);
        JsonLine gap;
        gap.Int("from", nFrom)
            .Text("from_iso", IsoTime(nFrom).c_str())
            .Int("to", nTo)
            .Text("to_iso", IsoTime(nTo).c_str());
        line.Value("longest_gap", gap.Object());
    } else {
        line.Null("longest_gap");
    }
    if (report.bFacts && report.bTimes) {
        line.Int("first_time", report.nFirstTime)
            .Text("first_time_iso", IsoTime(report.nFirstTime).c_str())
            .Int("last_time", report.nLastTime)
            .Text("last_time_iso", IsoTime(report.nLastTime).c_str());
    } else {
        line.Null("first_time").Null("first_time_iso").Null("last_time").Null("last_time_iso");
    }
    // An interrupted repair's leftovers are a change that a repair would make.
    line.Bool("would_change", report.bChanges || report.recovery == Recovery::Found)
        .Bool("changed", bRepair && !bDryRun && bReplaced)
        .Int("records_before", report.nRecordsBefore)
        .Int("records_after", report.nRecordsAfter)
        .Int("dropped", report.nRecordsBefore - report.nRecordsAfter)
        .Int("moved", report.nMoved);
    if (bReplaced) {
        line.Text("backup", report.szBackup);
    } else {
        line.Null("backup");
    }
    line.Int("leftovers", report.nLeftovers).Null("same_as").Null("error");
    if (reason.empty()) {
        line.Null("warning");
    } else {
        line.Text("warning", reason.c_str());
    }
    return line.Line();
}

RepairReport RunOn(const WorkItem& item, bool bDryRun, bool bFacts) {
    if (item.folder) {
        return RepairLogInFolder(*item.folder, item.name.c_str(), item.shown.c_str(), *item.way,
                                 bDryRun, bFacts);
    }
    return RepairLogFile(item.shown.c_str(), bDryRun, bFacts);
}

// check of one file: its lines, or its trouble; the exit status it asks for.
void CheckOne(const WorkItem& item, bool bJson, Outcome& outcome) {
    const RepairReport report = RunOn(item, /*bDryRun=*/true, /*bFacts=*/true);
    const std::string trouble = RepairTroubleLine(item.shown.c_str(), report);
    if (bJson) {
        outcome.Out(JsonOf(item.shown, report, /*bRepair=*/false, /*bDryRun=*/true));
    }
    if (!trouble.empty()) {
        outcome.Error(trouble);
        outcome.nStatus = kExitTrouble;
        return;
    }
    const bool bWouldChange = report.bChanges || report.recovery == Recovery::Found;
    outcome.nStatus = bWouldChange ? kExitChanges : kExitOk;
    if (bJson) {
        return;
    }
    const std::string name = PrintableName(item.shown.c_str());
    outcome.Out(Format(
        "%s: %s log, %lld records, %lld trailing bytes, %lld out of order, %lld repeated, "
        "%lld off period; %s\n",
        name.c_str(), KindName(report.kind), static_cast<long long>(report.nRecordsBefore),
        static_cast<long long>(report.nTrailingBytes), static_cast<long long>(report.nOutOfOrder),
        static_cast<long long>(report.nRecordsBefore - report.nRecordsAfter),
        static_cast<long long>(report.nOffPeriod),
        report.bChanges ? "needs repair" : "nothing to repair"));
    // A missing period is no fault a repair could mend, so it leaves the status alone.
    if (PeriodSeconds(report.kind) != 0) {
        char szGaps[128];
        FormatPeriodGaps(report.kind, report.gaps, szGaps, sizeof szGaps);
        outcome.Out(Format("%s: %s\n", name.c_str(), szGaps));
    }
    if (report.recovery == Recovery::Found) {
        outcome.Out(
            Format("%s: an interrupted repair left %d work name%s beside it; a repair "
                   "finishes or undoes it\n",
                   name.c_str(), report.nLeftovers, report.nLeftovers == 1 ? "" : "s"));
    }
}

// repair of one file: its lines and its trouble; the exit status it asks for.
void RepairOne(const WorkItem& item, const RunOptions& options, Outcome& outcome) {
    const RepairReport report = RunOn(item, options.bDryRun, /*bFacts=*/options.bJson);
    if (options.bJson) {
        outcome.Out(JsonOf(item.shown, report, /*bRepair=*/true, options.bDryRun));
    } else {
        outcome.Out(RepairReportLines(item.shown.c_str(), report));
    }
    outcome.bStopped = report.status == RepairStatus::Stopped;
    const std::string trouble = RepairTroubleLine(item.shown.c_str(), report);
    if (!trouble.empty()) {
        outcome.Error(trouble);
        outcome.nStatus = kExitTrouble;
    }
    outcome.bChanged = RepairReplacedTheLog(report.status);
    // The repaired log is a new file: a later name of it is known by what it is now.
    if (outcome.bChanged) {
        os::FileFacts facts;
        const bool bFound = item.folder
                                ? os::GetNameFactsInFolder(*item.folder, item.name.c_str(), facts)
                                : os::GetPathFacts(item.shown.c_str(), facts);
        if (bFound) {
            outcome.bNewId = true;
            outcome.newId = {facts.nVolume, facts.nIndex};
        }
    }
}

// An item that needs no file work: a folder's trouble or a word about it.
Outcome OutcomeOfFolder(const WorkItem& item, bool bJson) {
    Outcome outcome;
    const std::string name = PrintableName(item.shown.c_str());
    if (item.type == WorkItem::Type::Note) {
        outcome.Error(name + ": " + item.text);
        return outcome;
    }
    const std::string reason = Format("cannot %s: %s", item.pszStep, Reason(item.nError));
    if (bJson) {
        outcome.Out(JsonEmpty(item.shown, nullptr, reason));
    }
    outcome.Error(name + ": " + reason);
    outcome.nStatus = kExitTrouble;
    return outcome;
}

// Runs the items on a number of threads and prints what each made in the items' order, so
// that the output does not depend on how many run at once.
class Runner {
public:
    Runner(const Task& task, WorkList& list) : m_task(task), m_list(list) {}

    int Run() {
        int nStatus = kExitTrouble;
        std::exception_ptr failure;
        try {
            nStatus = PrintInOrder(static_cast<size_t>(std::max(1, m_task.options.nJobs)));
        } catch (...) {
            failure = std::current_exception();
            os::RequestStop();  // what was handed out and not begun stays untouched
        }
        {
            std::lock_guard lock(m_mutex);
            m_bClosed = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers) {
            worker.join();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        return nStatus;
    }

private:
    struct Job {
        size_t nIndex;
        WorkItem item;
    };

    // Takes the next item; ends once no further item will come.
    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                ++m_nIdle;
                m_changed.wait(lock, [this] { return m_bClosed || !m_queue.empty(); });
                --m_nIdle;
                if (m_queue.empty()) {
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            Outcome outcome;
            if (m_task.bRepair && os::StopRequested()) {
                outcome.bNotStarted = true;
                outcome.bStopped = true;
            } else if (m_task.bRepair) {
                RepairOne(job.item, m_task.options, outcome);
            } else {
                CheckOne(job.item, m_task.options.bJson, outcome);
            }
            {
                std::lock_guard lock(m_mutex);
                if (outcome.bNewId) {
                    m_seen.emplace(outcome.newId, job.item.shown);
                }
                m_done.emplace(job.nIndex, std::move(outcome));
            }
            m_changed.notify_all();
        }
    }

    // The next item of the list, looked at ahead so that the last file's lines know they
    // are the last.
    bool NextItem(WorkItem& item) {
        if (!MoreItems()) {
            return false;
        }
        item = std::move(*m_next);
        m_next.reset();
        return true;
    }
    bool MoreItems() {
        if (!m_next && !m_bListEnded) {
            WorkItem item;
            if (m_list.Next(item)) {
                m_next = std::move(item);
            } else {
                m_bListEnded = true;
            }
        }
        return m_next.has_value();
    }
    // The first file still to come, for the words about a stop; empty when none is.
    std::string NextFile() {
        WorkItem item;
        while (NextItem(item)) {
            if (item.type != WorkItem::Type::Note) {
                return item.shown;
            }
        }
        return {};
    }

    // Hands out items while the window has room, and prints each item's outcome once the
    // items before it are printed.
    int PrintInOrder(size_t nJobs) {
        m_nMaxWorkers = nJobs;
        // Enough items ahead that no thread waits while a slow one holds the printing up,
        // and few enough that the walk's held folders stay few.
        const size_t nWindow = 4 * nJobs;
        int nStatus = kExitOk;
        size_t nHandedOut = 0;
        size_t nPrinted = 0;
        bool bStop = false;        // hand out nothing more
        bool bOutputGone = false;  // nobody reads what is printed
        std::string notStarted;    // the first file a stop kept from starting
        for (;;) {
            WorkItem item;
            while (!bStop && nHandedOut - nPrinted < nWindow && NextItem(item)) {
                Hand(nHandedOut++, std::move(item));
            }
            if (nPrinted == nHandedOut) {
                break;
            }
            Outcome outcome;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_done.count(nPrinted) != 0; });
                outcome = std::move(m_done[nPrinted]);
                m_done.erase(nPrinted);
            }
            const std::string shown = std::move(m_shown[nPrinted]);
            m_shown.erase(nPrinted);
            ++nPrinted;
            if (bOutputGone && outcome.bChanged) {
                // Begun beside the file whose lines failed, and past its point of no return.
                PrintError("%s: repaired meanwhile; its lines were not printed",
                           PrintableName(shown.c_str()).c_str());
            }
            // Items are begun in their order: after the first that a stop kept from
            // starting, none began.
            if (bOutputGone || !notStarted.empty()) {
                continue;
            }
            if (outcome.bNotStarted) {
                notStarted = shown;
                bStop = true;
                continue;
            }
            Print(outcome);
            nStatus = std::max(nStatus, outcome.nStatus);
            bStop = bStop || outcome.bStopped || (m_task.bRepair && os::StopRequested());
            const bool bMore = !bStop && (nPrinted < nHandedOut || MoreItems());
            if (!OutputGotThrough(bMore)) {
                // The files not begun stay untouched, and those begun stop where they can:
                // nobody would hear of them.
                bOutputGone = true;
                bStop = true;
                os::RequestStop();
            }
        }
        if (bOutputGone) {
            return kExitTrouble;
        }
        if (!bStop) {
            return nStatus;
        }
        if (notStarted.empty()) {
            notStarted = NextFile();
        }
        if (!notStarted.empty()) {
            PrintError("stopped on request before %s; it and the files after it are untouched",
                       PrintableName(notStarted.c_str()).c_str());
        }
        return FinishOutput(kExitTrouble);
    }

    // Gives the item to a thread, or makes its outcome here when it needs no file work.
    void Hand(size_t nIndex, WorkItem item) {
        m_shown[nIndex] = item.shown;
        std::unique_lock lock(m_mutex);
        if (item.type != WorkItem::Type::File) {
            m_done.emplace(nIndex, OutcomeOfFolder(item, m_task.options.bJson));
            return;
        }
        if (m_task.bRepair && item.bKnownId) {
            // A log met before under another name is repaired once: two repairs never
            // work on one log.
            const auto [at, bNew] = m_seen.emplace(item.id, item.shown);
            if (!bNew) {
                Outcome outcome;
                if (m_task.options.bJson) {
                    outcome.Out(JsonEmpty(item.shown, at->second.c_str(), {}));
                } else {
                    outcome.Out(Format("%s: named before in this command; handled once\n",
                                       PrintableName(item.shown.c_str()).c_str()));
                }
                m_done.emplace(nIndex, std::move(outcome));
                return;
            }
        }
        m_queue.push_back({nIndex, std::move(item)});
        // Threads start as the work needs them: one file needs one.
        const bool bStart = m_queue.size() > m_nIdle && m_workers.size() < m_nMaxWorkers;
        lock.unlock();
        m_changed.notify_all();
        if (bStart) {
            try {
                m_workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                if (m_workers.empty()) {
                    throw;  // nobody to do the work
                }
                m_nMaxWorkers = m_workers.size();  // as many as the system would start
            }
        }
    }

    static void Print(const Outcome& outcome) {
        for (const Outcome::Piece& piece : outcome.pieces) {
            if (piece.bError) {
                PrintError("%s", piece.text.c_str());
            } else {
                std::fputs(piece.text.c_str(), stdout);
            }
        }
    }

    const Task& m_task;
    WorkList& m_list;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::map<size_t, Outcome> m_done;
    std::map<FileId, std::string> m_seen;  // logs handed out, and by which path
    bool m_bClosed = false;
    size_t m_nIdle = 0;  // threads waiting for work
    // The main thread's own.
    std::vector<std::thread> m_workers;
    size_t m_nMaxWorkers = 1;
    std::map<size_t, std::string> m_shown;
    std::optional<WorkItem> m_next;
    bool m_bListEnded = false;
};

int RunFiles(const std::vector<const char*>& paths, const Task& task) {
    try {
        WorkList list(paths);
        Runner runner(task, list);
        return runner.Run();
    } catch (const std::bad_alloc&) {
        PrintError("not enough memory to go on; the files not yet reported are untouched");
    } catch (const std::system_error& error) {
        PrintError("cannot start the work: %s", error.what());
    }
    return FinishOutput(kExitTrouble);
}

}  // namespace

int RunCheck(const std::vector<const char*>& paths, const RunOptions& options) {
    Task task;
    task.options = options;
    return RunFiles(paths, task);
}

int RunRepair(const std::vector<const char*>& paths, const RunOptions& options) {
    Task task;
    task.bRepair = true;
    task.options = options;
    return RunFiles(paths, task);
}
