// What check and repair say about one file: the stdout line of a repair that replaced the
// log, with what it took in meanwhile, and the stderr line of every ending that has one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "cli/Commands.h"

namespace {

// Fills in RepairReport values by hand and checks the text made from them, so no repair runs and
// no file is read or written. RepairReportLines gives the stdout text and RepairTroubleLine the
// stderr text for the same report; a replaced log has the first and sometimes the second, a log
// left alone only the second. RepairStepWords supplies the phrases that some trouble lines are
// built around. Texts are compared whole, so a changed space or comma fails a test.
constexpr const char* kPath = "/srv/logs/station_M.dat";

// A repair of four records into three, one moved, with its backup beside the log.
RepairReport Repaired(RepairStatus status) {
    RepairReport report;
    report.status = status;
    report.kind = LogKind::Minute;
    // No dropped count is set: the "1 dropped" of the expected line agrees with 4 records before
    // less 3 after.
    report.nRecordsBefore = 4;
    report.nRecordsAfter = 3;
    report.nMoved = 1;
    // strcpy checks no length, so the text and its closing null must fit the report's field.
    std::strcpy(report.szBackup, "/srv/logs/station_M.dat.bak");
    return report;
}

// Kept without its newline, because notes such as late records are appended to the same line
// before it ends.
const std::string kRepairedLine =
    std::string(kPath) +
    ": minute log, 4 records before, 3 after, 1 dropped, 1 moved, 0 trailing bytes dropped; "
    "repaired, former contents in /srv/logs/station_M.dat.bak";

// The two texts end differently: the stdout text carries its own newline, the trouble line has
// none. An empty err means that the ending has nothing to say on stderr.
TEST(ReportWords, EveryReplacedLogGetsItsLineAndTheWarningsTheirs) {
    struct Case {
        const char* name;
        RepairReport report;
        std::string out;
        std::string err;
    };
    // Late records get a note of their own and leave the counts alone: the line still says 4
    // before and 3 after, then adds the 3.
    RepairReport late = Repaired(RepairStatus::Repaired);
    late.nLateRecords = 3;
    // Three notes at once fix their order: further names, writers not kept out, then late records.
    // Two names give "the other", and a count of one gives "1 record", not "1 records".
    RepairReport oneLate = Repaired(RepairStatus::Repaired);
    oneLate.nLateRecords = 1;
    oneLate.nLogNames = 2;
    oneLate.bWritersUnchecked = true;
    // Here the step and the error both show: "cannot", the words of SyncFolder, then the system's
    // text for EIO.
    RepairReport notDurable = Repaired(RepairStatus::NotDurable);
    notDurable.step = RepairStep::SyncFolder;
    notDurable.nError = EIO;
    // This ending names the leftover file and has a wording of its own; the step's words do not
    // appear in it. The oddNames report sets no step and expects the same sentence.
    RepairReport notClean = Repaired(RepairStatus::NotClean);
    notClean.step = RepairStep::RemoveWorkName;
    notClean.nError = EACCES;
    std::strcpy(notClean.szLeftover, "/srv/logs/.station_M.dat.new");
    // The two late counts go to different streams: the 2 records taken in are noted on stdout, the
    // 17 bytes that were not are told on stderr with the file that keeps them.
    RepairReport lateKept = Repaired(RepairStatus::LateKept);
    lateKept.nLateRecords = 2;
    lateKept.nLateBytes = 17;
    std::strcpy(lateKept.szLate, "/srv/logs/station_M.dat.late");
    // The newline inside the work name must come out as \n in visible characters, or the rest of
    // the name would start a line of its own.
    RepairReport oddNames = Repaired(RepairStatus::NotClean);
    oddNames.nError = EPERM;
    std::strcpy(oddNames.szLeftover, "/srv/logs/.x\n_M.dat.new");

    const Case cases[] = {
        {"repaired", Repaired(RepairStatus::Repaired), kRepairedLine + "\n", ""},
        {"records written meanwhile", late,
         kRepairedLine + "; 3 records written meanwhile taken in\n", ""},
        {"one record meanwhile, after the other notes", oneLate,
         kRepairedLine +
             "; the log has 2 names, the other keeps the former contents; writers could not be "
             "kept out (no lease on this file); 1 record written meanwhile taken in\n",
         ""},
        {"not durable", notDurable, kRepairedLine + "\n",
         std::string(kPath) + ": repaired, but cannot sync the directory: Input/output error"},
        {"not clean", notClean, kRepairedLine + "\n",
         std::string(kPath) +
             ": repaired; could not remove /srv/logs/.station_M.dat.new: Permission denied"},
        {"late bytes kept", lateKept, kRepairedLine + "; 2 records written meanwhile taken in\n",
         std::string(kPath) +
             ": repaired, but 17 bytes that a program wrote into the former log during the "
             "repair could not be taken in; they are kept in /srv/logs/station_M.dat.late"},
        {"a work name with a newline", oddNames, kRepairedLine + "\n",
         std::string(kPath) +
             ": repaired; could not remove /srv/logs/.x\\n_M.dat.new: Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RepairReportLines(kPath, c.report), c.out);
        EXPECT_EQ(RepairTroubleLine(kPath, c.report), c.err);
    }
}

// A log the repair left alone gets no stdout line, only its reason on stderr.
TEST(ReportWords, EndingsThatLeaveTheLogAloneSayWhy) {
    struct Case {
        const char* name;
        RepairReport report;
        std::string err;  // after "PATH: "
    };
    // Sets nothing but the status, so a row that uses it directly also checks what is said when
    // the other fields keep their defaults.
    const auto Report = [](RepairStatus status) {
        RepairReport report;
        report.status = status;
        return report;
    };
    RepairReport noMemory = Report(RepairStatus::NoMemory);
    // With these two figures 1,000,001 bytes needed become 2 MB and 1,999,999 available become 1
    // MB. Rounding both to the nearest would print 1 MB needed and 2 MB available, a refusal that
    // contradicts itself.
    noMemory.nMemoryNeeded = 1'000'001;     // rounded up: never reads as enough
    noMemory.nMemoryAvailable = 1'999'999;  // rounded down
    RepairReport noMemoryEven = Report(RepairStatus::NoMemory);
    // An exact number of megabytes must not be rounded up further: 1,234,000,000 gives 1234.
    // Nothing available still prints as 0 MB, unlike the row that sets neither figure and gets the
    // sentence without numbers.
    noMemoryEven.nMemoryNeeded = 1'234'000'000;
    noMemoryEven.nMemoryAvailable = 0;
    RepairReport namesTaken = Report(RepairStatus::NamesTaken);
    std::strcpy(namesTaken.szLeftover, "/srv/logs/.station_M.dat.new.9");
    namesTaken.nBlockingOwner = 0;
    // The copy keeps the status and the leftover's name, so the two rows differ in the owner
    // alone.
    RepairReport strangerTaken = namesTaken;
    strangerTaken.nBlockingOwner = 3999999;  // no user of that number
#ifdef _WIN32
    // On Windows the line does not tell owners apart, so both rows expect the same words.
    const std::string root = "another user";
    const std::string stranger = "another user";
#else
    // User 0 is printed by name; a number with no name is printed as the number itself.
    const std::string root = "root";
    const std::string stranger = "3999999";
#endif

    const Case cases[] = {
        {"kind mismatch", Report(RepairStatus::KindMismatch),
         "the letter before the first '.' of the name and the one before the last '.' of the "
         "path are not the same kind letter; left alone"},
        {"a backup's name", Report(RepairStatus::BackupName),
         "the name ends in \".bak\": a backup, never repaired as a log; left alone"},
        {"backup name too long", Report(RepairStatus::BackupNameTooLong),
         "the backup's name would be too long; left alone"},
        {"path changed", Report(RepairStatus::PathChanged),
         "the path changed while it was read; try again"},
        {"names taken by root", namesTaken,
         "/srv/logs/.station_M.dat.new.9 belongs to " + root +
             " and no further work name is free; left alone"},
        {"names taken by a user without a name", strangerTaken,
         "/srv/logs/.station_M.dat.new.9 belongs to " + stranger +
             " and no further work name is free; left alone"},
        {"too little memory, figures rounded", noMemory,
         "too little memory: 2 MB needed, 1 MB available; the log is as it was"},
        {"too little memory, none at all", noMemoryEven,
         "too little memory: 1234 MB needed, 0 MB available; the log is as it was"},
        {"too little memory, no figures", Report(RepairStatus::NoMemory),
         "not enough memory to repair it; the log is as it was"},
        {"a status with no words yet", Report(static_cast<RepairStatus>(99)),
         "the repair ended in a way this program has no words for (status 99)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty means not even a newline, so such an ending adds no blank line to stdout.
        EXPECT_EQ(RepairReportLines(kPath, c.report), "");
        EXPECT_EQ(RepairTroubleLine(kPath, c.report), std::string(kPath) + ": " + c.err);
    }
}

// The companion's words for every step of the repair, as its lines have always had them:
// scripts match them.
TEST(ReportWords, EveryStepKeepsItsWords) {
    // Rows stand in the order of the RepairStep values, since the loop below uses the row's index
    // as the step's number. A new step needs its row at the same position.
    const struct {
        RepairStep step;
        const char* words;
    } steps[] = {
        {RepairStep::None, ""},
        {RepairStep::Open, "open"},
        {RepairStep::FollowLink, "follow the link"},
        {RepairStep::SettleEarlier, "settle what an earlier repair left"},
        {RepairStep::LockLog, "lock the log"},
        {RepairStep::KeepWritersOut, "keep writers out"},
        {RepairStep::ReplacedWhileOpened,
         "the log was replaced by another program while it was opened"},
        {RepairStep::LookAtBackup, "look at the backup"},
        {RepairStep::KeepBackup, "keep the backup"},
        {RepairStep::LookForLeftovers, "look for what an earlier repair left"},
        {RepairStep::TrustLeftover, "trust what an earlier repair left"},
        {RepairStep::FindWorkName, "find a free work name"},
        {RepairStep::Read, "read"},
        {RepairStep::ShrankWhileRead, "the log shrank while it was read"},
        {RepairStep::Plan, "repair"},
        {RepairStep::StopRequested, "stopped on request"},
        {RepairStep::TerminalStop, "stopped by the terminal"},
        {RepairStep::WriterKnocked, "a program opened the log for writing"},
        {RepairStep::ReplaceImmutable, "replace the log (it is immutable or append-only)"},
        {RepairStep::WriteNewLog, "write the new log"},
        {RepairStep::GiveOwner, "give the new log the log's owner"},
        {RepairStep::LockNewLog, "lock the new log"},
        {RepairStep::LinkBackup, "link the backup"},
        {RepairStep::CopyBackup, "copy the backup"},
        {RepairStep::NameBackup, "name the backup"},
        {RepairStep::RenameBackup, "rename the backup"},
        {RepairStep::SyncFolder, "sync the directory"},
        {RepairStep::KeepEarlierBackup, "keep the earlier backup"},
        {RepairStep::ReplacedBeforeSwap, "the log was replaced by another program"},
        {RepairStep::FindLogAgain, "find the log again"},
        {RepairStep::NameNewLog, "name the new log"},
        {RepairStep::ReplaceLog, "replace the log"},
        {RepairStep::MadeAnewDuringSwap, "a program made the log anew during the swap"},
        {RepairStep::RemoveWorkName, "remove a work name"},
    };
    // An assertion, because the loop runs to kRepairStepCount and would read past the table if it
    // had fewer rows.
    ASSERT_EQ(std::size(steps), static_cast<size_t>(kRepairStepCount));
    for (int n = 0; n < kRepairStepCount; ++n) {
        // Catches a step that was moved or inserted in the enumeration: the rows from there on no
        // longer match their index.
        EXPECT_EQ(steps[n].step, static_cast<RepairStep>(n)) << n;
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(RepairStepWords(steps[n].step), steps[n].words) << n;
    }

    // Each ending puts them where it always did.
    const struct {
        RepairStatus status;
        RepairStep step;
        // Failed puts "cannot" before the step's words and the error's text after them.
        // Interrupted uses the words as a statement by themselves and gives no error text.
        const char* err;
    } endings[] = {
        {RepairStatus::Failed, RepairStep::WriteNewLog,
         "cannot write the new log: Permission denied; the log is as it was"},
        {RepairStatus::Interrupted, RepairStep::WriterKnocked,
         "a program opened the log for writing; the log is as it was"},
    };
    for (const auto& e : endings) {
        RepairReport report;
        report.status = e.status;
        report.step = e.step;
        // Set for both endings on purpose: "Permission denied" must appear in the Failed line and
        // stay out of the Interrupted one.
        report.nError = EACCES;
        EXPECT_EQ(RepairTroubleLine(kPath, report), std::string(kPath) + ": " + e.err);
    }
}

}  // namespace
