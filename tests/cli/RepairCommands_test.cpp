// quarnel-cli check and repair: one line per file on stdout, one per failure on stderr,
// every file handled in turn, and exit statuses a script can act on.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <regex>

#include "datalog/RepairPlan.h"
#include "platform/os/Files.h"
#include "tests/cli/CliFixture.h"

namespace {

// Log times of calendar times on 1970-01-01: the time base puts 00:00:00 at 28800.
constexpr int32_t At(int h, int m, int s) {
    return 28800 + h * 3600 + m * 60 + s;
}

Bytes SampleLog(std::initializer_list<int32_t> times) {
    Bytes log;
    for (int32_t t : times) {
        AppendSample(log, t, 0, static_cast<float>(t));
    }
    return log;
}

Bytes SummaryLog(std::initializer_list<int32_t> times) {
    Bytes log;
    for (int32_t t : times) {
        AppendSummary(log, t, 0, static_cast<float>(t));
    }
    return log;
}

Bytes WithTrailing(Bytes log, size_t nBytes) {
    log.resize(log.size() + nBytes, 0xAB);
    return log;
}

class RepairCommandsTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir scratch;
};

struct CheckCase {
    const char* name;
    Bytes log;
    const char* report;  // the line after "PATH: "
    int nExit;
    const char* gaps = nullptr;  // the missing-periods line after "PATH: "; none for samples
};

// What check prints for one file: its report line, then a summary log's missing periods.
std::string CheckOutput(const std::string& path, const char* report, const char* gaps) {
    std::string out = path + ": " + report + "\n";
    if (gaps) {
        out += path + ": " + gaps + "\n";
    }
    return out;
}

TEST_F(RepairCommandsTest, CheckCountsWhatARepairWouldChange) {
    const CheckCase cases[] = {
        {"clean_M.dat", SummaryLog({At(10, 0, 0), At(10, 1, 0)}),
         "minute log, 2 records, 0 trailing bytes, 0 out of order, 0 repeated, 0 off period; "
         "nothing to repair",
         0, "0 missing minutes"},
        {"repeats_X.dat", SampleLog({5, 3, 5, 1}),
         "sample log, 4 records, 0 trailing bytes, 2 out of order, 1 repeated, 0 off period; "
         "needs repair",
         1},
        {"offminute_M.dat", SummaryLog({At(10, 0, 30), At(10, 0, 10), At(10, 1, 0)}),
         "minute log, 3 records, 0 trailing bytes, 1 out of order, 1 repeated, 2 off period; "
         "needs repair",
         1, "0 missing minutes"},
        {"offhour_H.dat", SummaryLog({At(9, 59, 59), At(10, 0, 1)}),
         "hour log, 2 records, 0 trailing bytes, 0 out of order, 0 repeated, 2 off period; "
         "needs repair",
         1, "0 missing hours"},
        {"tail_D.dat", WithTrailing(SummaryLog({At(0, 0, 0)}), 3),
         "day log, 1 records, 3 trailing bytes, 0 out of order, 0 repeated, 0 off period; "
         "needs repair",
         1, "0 missing days"},
        {"empty_D.dat",
         {},
         "day log, 0 records, 0 trailing bytes, 0 out of order, 0 repeated, "
         "0 off period; nothing to repair",
         0,
         "0 missing days"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path(c.name), c.log);
        const CliRun run = RunCli({"check", dir.Path(c.name)}, scratch);
        EXPECT_EQ(run.strOut, CheckOutput(dir.Path(c.name), c.report, c.gaps));
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(run.nExit, c.nExit);
        EXPECT_EQ(ReadBytes(dir.Path(c.name)), c.log);
    }
    // Checking writes nothing beside the logs.
    EXPECT_EQ(dir.Names().size(), std::size(cases));
}

// Check and repair read the kind letter before the first '.' of the file's name, and leave
// alone a log whose path has anything but that same letter before its last '.', so that the
// window and list, which read that one, never take it for another kind.
TEST_F(RepairCommandsTest, KindLetterIsTheOneBeforeTheFirstDotOfTheName) {
    const Bytes log = SummaryLog({At(10, 0, 0)});
    std::filesystem::create_directory(dir.Path("logs_X.d"));
    struct Case {
        std::string name;
        std::string outcome;         // the stdout line after "PATH: ", or the stderr line after it
        const char* gaps = nullptr;  // check's missing-periods line after "PATH: "
    };
    const Case cases[] = {
        {"abc_M.old.dat",
         "the letter before the first '.' of the name and the one before the last '.' of the "
         "path are not the same kind letter; left alone"},
        {"logs_X.d/abc_H.dat",
         "hour log, 1 records, 0 trailing bytes, 0 out of order, "
         "0 repeated, 0 off period; nothing to repair",
         "0 missing hours"},
        {"abc_M.X.dat",
         "the letter before the first '.' of the name and the one before the last '.' of the "
         "path are not the same kind letter; left alone"},
        {"old_M.bak", "the name ends in \".bak\": a backup, never repaired as a log; left alone"},
        {"abc.M.dat", "no kind letter (X, M, H or D) before the first '.' of the file's name"},
        {"abc_m.dat", "no kind letter (X, M, H or D) before the first '.' of the file's name"},
        {"abc_M", "no kind letter (X, M, H or D) before the first '.' of the file's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path(c.name), log);
        for (const char* pszCommand : {"check", "repair"}) {
            const CliRun run = RunCli({pszCommand, dir.Path(c.name)}, scratch);
            if (c.outcome.find(" log, ") != std::string::npos) {
                EXPECT_EQ(run.nExit, 0);
                EXPECT_EQ(run.strErr, "");
                if (std::string(pszCommand) == "check") {
                    EXPECT_EQ(run.strOut, CheckOutput(dir.Path(c.name), c.outcome.c_str(), c.gaps));
                }
            } else {
                EXPECT_EQ(run.nExit, 2);
                EXPECT_EQ(run.strOut, "");
                EXPECT_EQ(run.strErr, "quarnel-cli: " + dir.Path(c.name) + ": " + c.outcome + "\n");
                EXPECT_FALSE(std::filesystem::exists(dir.Path(c.name) + ".bak"));
            }
        }
    }
}

// Check counts the periods a summary log misses between its first and last record, as a
// repair would leave them, and names the longest gap; that alone never asks for a repair.
TEST_F(RepairCommandsTest, CheckCountsMissingPeriods) {
    auto minutes = [](std::initializer_list<std::pair<int, int>> runs) {
        Bytes log;
        for (const auto& [first, last] : runs) {
            for (int m = first; m <= last; ++m) {
                AppendSummary(log, At(0, 0, 0) + m * 60);
            }
        }
        return log;
    };
    // The log time jumps from INT32_MAX to INT32_MIN in 2038 while the calendar runs on:
    // INT32_MAX - 7 is 2038/01/18 19:14:00 (after the 8 hours' offset).
    constexpr int32_t kLastMinuteBefore2038Wrap = INT32_MAX - 7;
    Bytes across;
    AppendSummary(across, kLastMinuteBefore2038Wrap - 60);
    AppendSummary(across, kLastMinuteBefore2038Wrap);
    AppendSummary(across, static_cast<int32_t>(kLastMinuteBefore2038Wrap + 180u));
    Bytes hours = SummaryLog({At(1, 0, 0), At(2, 0, 0), At(5, 0, 0)});
    Bytes days;
    AppendSummary(days, LogTimeOf(2024, 2, 27, 0, 0, 0));
    AppendSummary(days, LogTimeOf(2024, 3, 1, 0, 0, 0));  // 2024 is a leap year: two missing

    const struct {
        const char* name;
        Bytes log;
        const char* gaps;
    } cases[] = {
        {"none_M.dat", minutes({{0, 29}}), "0 missing minutes"},
        {"one_M.dat", minutes({{0, 29}, {31, 40}}),
         "1 missing minute; longest gap from 1970/01/01 00:30:00 to 1970/01/01 00:31:00"},
        {"nine_M.dat", minutes({{0, 29}, {39, 49}}),
         "9 missing minutes; longest gap from 1970/01/01 00:30:00 to 1970/01/01 00:39:00"},
        {"several_M.dat", minutes({{0, 0}, {3, 3}, {7, 8}, {10, 10}}),
         "6 missing minutes; longest gap from 1970/01/01 00:04:00 to 1970/01/01 00:07:00"},
        {"unordered_M.dat", SummaryLog({At(0, 5, 59), At(0, 0, 30), At(0, 5, 0), At(0, 2, 1)}),
         "3 missing minutes; longest gap from 1970/01/01 00:03:00 to 1970/01/01 00:05:00"},
        {"wrap_M.dat", across,
         "2 missing minutes; longest gap from 2038/01/18 19:15:00 to 2038/01/18 19:17:00"},
        {"hours_H.dat", hours,
         "2 missing hours; longest gap from 1970/01/01 03:00:00 to 1970/01/01 05:00:00"},
        {"leap_D.dat", days,
         "2 missing days; longest gap from 2024/02/28 00:00:00 to 2024/03/01 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path(c.name), c.log);
        const CliRun run = RunCli({"check", dir.Path(c.name)}, scratch);
        const std::vector<std::string> lines = Lines(run.strOut);
        ASSERT_EQ(lines.size(), 2u) << run.strOut;
        EXPECT_EQ(lines[1], dir.Path(c.name) + ": " + c.gaps);
        EXPECT_EQ(run.strErr, "");
    }
    // Gaps alone: a log in order with a hole still needs no repair.
    EXPECT_EQ(RunCli({"check", dir.Path("nine_M.dat")}, scratch).nExit, 0);
    // Sample logs have no period, so no such line.
    WriteBytes(dir.Path("gap_X.dat"), SampleLog({1, 2, 1000}));
    EXPECT_EQ(Lines(RunCli({"check", dir.Path("gap_X.dat")}, scratch).strOut).size(), 1u);
}

TEST_F(RepairCommandsTest, RepairRewritesTheLogAndKeepsTheFormerOne) {
    const Bytes sample = SampleLog({5, 3, 5, 1});
    const Bytes minute = SummaryLog({At(10, 0, 30), At(10, 0, 10), At(10, 1, 0)});
    WriteBytes(dir.Path("a_X.dat"), sample);
    WriteBytes(dir.Path("b_M.dat"), minute);

    const CliRun run = RunCli({"repair", dir.Path("a_X.dat"), dir.Path("b_M.dat")}, scratch);
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(run.strOut,
              dir.Path("a_X.dat") +
                  ": sample log, 4 records before, 3 after, 1 dropped, 0 moved, 0 trailing bytes "
                  "dropped; repaired, former contents in " +
                  dir.Path("a_X.dat") + ".bak\n" + dir.Path("b_M.dat") +
                  ": minute log, 3 records before, 2 after, 1 dropped, 1 moved, 0 trailing bytes "
                  "dropped; repaired, former contents in " +
                  dir.Path("b_M.dat") + ".bak\n");
    EXPECT_EQ(TimesOf(ReadBytes(dir.Path("a_X.dat")), LogKind::Sample),
              (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(TimesOf(ReadBytes(dir.Path("b_M.dat")), LogKind::Minute),
              (std::vector<int32_t>{At(10, 0, 0), At(10, 1, 0)}));
    EXPECT_EQ(ReadBytes(dir.Path("a_X.dat.bak")), sample);
    EXPECT_EQ(ReadBytes(dir.Path("b_M.dat.bak")), minute);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"a_X.dat", "a_X.dat.bak", "b_M.dat", "b_M.dat.bak"}));

    // Once repaired, a log has nothing left to repair.
    const CliRun check = RunCli({"check", dir.Path("a_X.dat"), dir.Path("b_M.dat")}, scratch);
    EXPECT_EQ(check.nExit, 0);
}

TEST_F(RepairCommandsTest, DryRunReportsTheSameAndWritesNothing) {
    const Bytes log = WithTrailing(SummaryLog({At(10, 0, 30), At(10, 0, 10), At(10, 1, 0)}), 5);
    WriteBytes(dir.Path("a_M.dat"), log);
    const CliRun run = RunCli({"repair", "--dry-run", dir.Path("a_M.dat")}, scratch);
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strOut, dir.Path("a_M.dat") +
                              ": minute log, 3 records before, 2 after, 1 dropped, 1 moved, 5 "
                              "trailing bytes dropped; dry run, nothing written\n");
    EXPECT_EQ(ReadBytes(dir.Path("a_M.dat")), log);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a_M.dat"}));
}

// A file that cannot be handled gets one line naming it, and the others are still handled; a
// folder, whatever its name, stands for the logs in it.
TEST_F(RepairCommandsTest, FailuresAreReportedPerFileAndTheRestGoOn) {
    const Bytes log = SampleLog({2, 1});
    WriteBytes(dir.Path("first_X.dat"), log);
    WriteBytes(dir.Path("held_X.dat"), log);
    WriteBytes(dir.Path("last_X.dat"), log);
    std::filesystem::create_directory(dir.Path("folder_X.dat"));
    WriteBytes(dir.Path("folder_X.dat/inner_X.dat"), log);
    const HANDLE hWriter = CreateFileA(dir.Path("held_X.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
    const std::vector<std::string> paths = {dir.Path("first_X.dat"), dir.Path("missing_X.dat"),
                                            dir.Path("held_X.dat"), dir.Path("folder_X.dat"),
                                            dir.Path("last_X.dat")};
    const std::string errors =
        "quarnel-cli: " + paths[1] + ": cannot open: No such file or directory\n" +
        "quarnel-cli: " + paths[2] + ": cannot open: locked: another program has it open for " +
        "writing\n";

    std::vector<std::string> args = {"check"};
    args.insert(args.end(), paths.begin(), paths.end());
    const CliRun check = RunCli(args, scratch);
    EXPECT_EQ(check.nExit, 2);  // trouble outranks "needs repair"
    EXPECT_EQ(check.strErr, errors);
    ASSERT_EQ(Lines(check.strOut).size(), 3u);
    // The walk joins the names below a folder with the system's own separator.
#ifdef _WIN32
    const std::string inner = paths[3] + "\\inner_X.dat";
#else
    const std::string inner = paths[3] + "/inner_X.dat";
#endif
    EXPECT_EQ(Lines(check.strOut)[1].rfind(inner + ": sample log, 2 records", 0), 0u);
    EXPECT_EQ(Lines(check.strOut)[2].rfind(paths[4] + ": sample log, 2 records", 0), 0u);

    args[0] = "repair";
    const CliRun repair = RunCli(args, scratch);
    EXPECT_EQ(repair.nExit, 2);
    EXPECT_EQ(repair.strErr, errors);
    EXPECT_EQ(Lines(repair.strOut).size(), 3u);
    for (const char* name : {"first_X.dat", "folder_X.dat/inner_X.dat", "last_X.dat"}) {
        EXPECT_EQ(TimesOf(ReadBytes(dir.Path(name)), LogKind::Sample),
                  (std::vector<int32_t>{1, 2}));
    }
    CloseHandle(hWriter);  // on Windows it keeps this process from reading the log as well
    EXPECT_EQ(ReadBytes(dir.Path("held_X.dat")), log);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("held_X.dat.bak")));
}

#ifndef _WIN32
// Limits on a process's files and memory, and running as another user, are Linux's.
//
// A write that fails for want of room (here: past the file size limit) leaves the log as
// it was, with no temporary file beside it, and the next file is still repaired.
TEST_F(RepairCommandsTest, FailedWriteLeavesTheLogAsItWas) {
    Bytes big;
    for (int i = 0; i < 400; ++i) {
        AppendSummary(big, At(10, 0, 0) + 60 * (400 - i));
    }
    const Bytes small = SummaryLog({At(10, 1, 0), At(10, 0, 0)});
    WriteBytes(dir.Path("big_M.dat"), big);
    WriteBytes(dir.Path("small_M.dat"), small);

    const CliRun run = RunCli({"repair", dir.Path("big_M.dat"), dir.Path("small_M.dat")}, scratch,
                              CliOptions::FileSizeLimit(4096));
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.strErr, "quarnel-cli: " + dir.Path("big_M.dat") +
                              ": cannot write the new log: File too large; the log is as "
                              "it was\n");
    EXPECT_EQ(ReadBytes(dir.Path("big_M.dat")), big);
    EXPECT_EQ(ReadBytes(dir.Path("small_M.dat.bak")), small);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"big_M.dat", "small_M.dat", "small_M.dat.bak"}));
}

#endif

// Names in the user's own language, and paths past the 260 characters of old Windows
// programs, are repaired and listed, and printed as they were given.
TEST_F(RepairCommandsTest, NonAsciiNamesAndLongPathsRepairAndList) {
    std::string deep = dir.Path(std::string(100, 'd'));
    std::filesystem::create_directory(PathOfUtf8(deep));
    deep += "/" + std::string(100, 'e');
    std::filesystem::create_directory(PathOfUtf8(deep));
    const std::string paths[] = {dir.Path("資料_M.dat"), dir.Path("λόγος_Журнал_M.dat"),
                                 deep + "/" + std::string(60, 'f') + "_M.dat"};
    ASSERT_GT(paths[2].size(), 260u);
    const Bytes log = SummaryLog({At(10, 2, 0), At(10, 1, 30)});
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        WriteBytes(path, log);
        const CliRun repair = RunCli({"repair", path}, scratch);
        EXPECT_EQ(repair.nExit, 0);
        EXPECT_EQ(repair.strErr, "");
        EXPECT_EQ(repair.strOut, path +
                                     ": minute log, 2 records before, 2 after, 0 dropped, 1 "
                                     "moved, 0 trailing bytes dropped; repaired, former "
                                     "contents in " +
                                     path + ".bak\n");
        EXPECT_EQ(ReadBytes(path + ".bak"), log);
        const CliRun list = RunCli({"list", path}, scratch);
        EXPECT_EQ(list.nExit, 0);
        EXPECT_EQ(list.strErr, "");
        EXPECT_EQ(Lines(list.strOut).size(), 3u);
    }
}

// Pressing repair again, or naming one log twice, must not put the repaired log in the
// backup's place: the backup keeps the log as it was before the first repair.
TEST_F(RepairCommandsTest, TheFirstBackupSurvivesFurtherRepairs) {
    const Bytes former = SampleLog({5, 3, 5, 1});
    WriteBytes(dir.Path("a_X.dat"), former);
    const CliOptions inDir = CliOptions::InDirectory(dir.Root().string());

    const CliRun twice = RunCli({"repair", "a_X.dat", "./a_X.dat"}, scratch, inDir);
    EXPECT_EQ(twice.nExit, 0);
    EXPECT_EQ(twice.strErr, "");
    EXPECT_EQ(Lines(twice.strOut),
              (std::vector<std::string>{
                  "a_X.dat: sample log, 4 records before, 3 after, 1 dropped, 0 moved, 0 trailing "
                  "bytes dropped; repaired, former contents in a_X.dat.bak",
                  "./a_X.dat: named before in this command; handled once"}));

    const CliRun again = RunCli({"repair", "a_X.dat"}, scratch, inDir);
    EXPECT_EQ(again.nExit, 0);
    EXPECT_EQ(again.strOut,
              "a_X.dat: sample log, 3 records before, 3 after, 0 dropped, 0 moved, 0 trailing "
              "bytes dropped; nothing to repair, left untouched\n");
    EXPECT_EQ(ReadBytes(dir.Path("a_X.dat.bak")), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a_X.dat", "a_X.dat.bak"}));
}

// A name is printed so that nothing in it can pass for a line of its own.
TEST_F(RepairCommandsTest, ControlCharactersInNamesAreEscaped) {
    const CliOptions inDir = CliOptions::InDirectory(dir.Root().string());
    const CliRun run = RunCli({"repair", "gone\n_X.dat: repaired\t\x1b[0m"}, scratch, inDir);
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.strErr,
              "quarnel-cli: gone\\n_X.dat: repaired\\t\\x1B[0m: cannot open: No such file or "
              "directory\n");
}

#ifndef _WIN32
// Too little memory for one log is that log's trouble: the next one is still repaired.
// (The sanitizers' runtime reserves far more address space than any limit allows.)
TEST_F(RepairCommandsTest, TooLittleMemoryForOneLogLeavesItAndGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    constexpr uint64_t kBigBytes = 88'000'000;  // four million zero records, sparse
    const std::string big = dir.Path("big_M.dat");
    { std::ofstream out(big, std::ios::binary); }
    std::filesystem::resize_file(big, kBigBytes);
    const Bytes small = SummaryLog({At(10, 1, 0), At(10, 0, 0)});
    WriteBytes(dir.Path("small_M.dat"), small);

    CliOptions limited;
    limited.nAddressSpaceLimit = 100'000'000;  // the log fits, the log and its plan do not
    const CliRun run = RunCli({"repair", big, dir.Path("small_M.dat")}, scratch, limited);
    EXPECT_EQ(run.nExit, 2);
    // What it needs, in whole megabytes rounded up; what it has is what the limit leaves.
    const uint64_t nNeeded = RepairMemoryBytes(LogKind::Minute, kBigBytes);
    const std::string needed = std::to_string((nNeeded + 999'999) / 1'000'000);
    EXPECT_TRUE(std::regex_match(
        run.strErr, std::regex("quarnel-cli: " + big + ": too little memory: " + needed +
                               " MB needed, [0-9]+ MB available; the "
                               "log is as it was\n")))
        << run.strErr;
    EXPECT_EQ(std::filesystem::file_size(big), kBigBytes);
    EXPECT_EQ(ReadBytes(dir.Path("small_M.dat.bak")), small);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"big_M.dat", "small_M.dat", "small_M.dat.bak"}));
}

// A user who may write the directory (and even the log) but does not own it cannot give
// the new log its owner: the repair is refused before anything changes, so that the log
// stays its owner's and a logger holding it open keeps writing into the log.
TEST_F(RepairCommandsTest, OnlyTheOwnerOrRootRepairs) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run as another user";
    }
    constexpr int kNobody = 65534;
    std::filesystem::permissions(dir.Root(), std::filesystem::perms::all);
    chmod(dir.Root().c_str(), 02777);                 // a shared group directory
    const std::string cli = dir.Path("quarnel-cli");  // where the other user may run it
    std::filesystem::copy_file(QUARNEL_CLI_PATH, cli);
    const Bytes former = SampleLog({2, 1});
    CliOptions asNobody = CliOptions::InDirectory(dir.Root().string());
    asNobody.nUid = kNobody;
    for (const unsigned mode : {0644u, 0666u}) {
        WriteBytes(dir.Path("s_X.dat"), former);
        chmod(dir.Path("s_X.dat").c_str(), mode);
        const CliRun run = RunProgram(cli.c_str(), {"repair", "s_X.dat"}, scratch, asNobody);
        EXPECT_EQ(run.nExit, 2) << mode;
        EXPECT_EQ(run.strErr,
                  "quarnel-cli: s_X.dat: only the log's owner or root can repair it; left alone\n");
        EXPECT_EQ(ReadBytes(dir.Path("s_X.dat")), former);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"quarnel-cli", "s_X.dat"})) << mode;
        struct stat st {};
        stat(dir.Path("s_X.dat").c_str(), &st);
        EXPECT_EQ(st.st_uid, 0u);
    }
}

#endif

// What a stopped repair left beside a log: check tells, and the next repair undoes it
// before it goes on.
TEST_F(RepairCommandsTest, LeftoversOfAnInterruptedRepairAreToldAndSettled) {
    const Bytes former = SampleLog({2, 1});
    const Bytes earlier = SampleLog({9});
    const std::string path = dir.Path("s_X.dat");
    WriteBytes(path, former);
    WriteBytes(path + ".bak", earlier);
    WriteBytes(dir.Path(".s_X.dat.new"), SampleLog({1, 2}));  // a new log not yet swapped in

    const CliRun check = RunCli({"check", path}, scratch);
    EXPECT_EQ(check.nExit, 1);
    ASSERT_EQ(Lines(check.strOut).size(), 2u);
    EXPECT_EQ(Lines(check.strOut)[1],
              path +
                  ": an interrupted repair left 1 work name beside it; a repair finishes or "
                  "undoes it");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".s_X.dat.new", "s_X.dat", "s_X.dat.bak"}));

    const CliRun repair = RunCli({"repair", path}, scratch);
    EXPECT_EQ(repair.nExit, 0);
    ASSERT_EQ(Lines(repair.strOut).size(), 2u);
    EXPECT_EQ(Lines(repair.strOut)[0],
              path + ": undid the interrupted repair that left 1 work name beside it");
    EXPECT_EQ(ReadBytes(path), SampleLog({1, 2}));
    EXPECT_EQ(ReadBytes(path + ".bak"), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"s_X.dat", "s_X.dat.bak"}));
}

#ifndef _WIN32
// Signals, and /proc to see the moment the log is open, are Linux's.
//
// A terminal's Ctrl+C or a kill in the middle of a repair: the companion finishes or rolls
// back the step it is in, does not start on the next file, and exits with status 2.
TEST_F(RepairCommandsTest, StopRequestEndsTheCommandAfterTheCurrentStep) {
    Bytes big;
    for (int i = 400000; i > 0; --i) {
        AppendSample(big, i);
    }
    const Bytes small = SampleLog({2, 1});
    WriteBytes(dir.Path("big_X.dat"), big);
    WriteBytes(dir.Path("small_X.dat"), small);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // One file at a time: the file after the stopped one is never begun.
            execl(QUARNEL_CLI_PATH, "quarnel-cli", "repair", "-j", "1",
                  dir.Path("big_X.dat").c_str(), dir.Path("small_X.dat").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Stopped the moment it has the big log open, asked to stop, then let go on.
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        bool bOpen = false;
        for (int i = 0; i < 20000 && !bOpen; ++i) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
                bOpen =
                    bOpen || std::filesystem::read_symlink(e.path(), ec) == dir.Path("big_X.dat");
            }
            if (!bOpen) {
                usleep(100);
            }
        }
        kill(pid, SIGSTOP);
        kill(pid, sig);
        kill(pid, SIGCONT);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(bOpen);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << sig;
        EXPECT_EQ(WEXITSTATUS(status), 2) << sig;
        EXPECT_EQ(ReadBytes(dir.Path("small_X.dat")), small) << sig;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("small_X.dat.bak"))) << sig;
        const Bytes now = ReadBytes(dir.Path("big_X.dat"));
        if (now == big) {
            EXPECT_FALSE(std::filesystem::exists(dir.Path("big_X.dat.bak"))) << sig;
        } else {
            EXPECT_EQ(ReadBytes(dir.Path("big_X.dat.bak")), big) << sig;
            std::filesystem::rename(dir.Path("big_X.dat.bak"), dir.Path("big_X.dat"));
        }
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big_X.dat", "small_X.dat"})) << sig;
    }
}
#endif

}  // namespace
