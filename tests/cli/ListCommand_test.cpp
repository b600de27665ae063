// quarnel-cli list: the window's texts on stdout, headings first, and one clear line on
// stderr for a file it cannot list.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include <functional>

#include "platform/os/Files.h"
#include "tests/cli/CliFixture.h"

namespace {

const std::string kTabHeadings =
    "TimeT\tDate time\tAL Q P E\tLast Value\tMax Value\tMin Value\tAvg Value\n";

class ListCommandTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir scratch;
};

// A minute record off its minute and one on it; a sample log whose records 0 and 1 carry
// the time of the record after them.
TEST_F(ListCommandTest, PrintsTheWindowTextsInFileOrder) {
    Bytes minute;
    AppendSummary(minute, 1000000000, 0x0603, 1.5f, 2.25f, -0.5f, 12345.678f);
    AppendSummary(minute, 1000000020, 0x0000, 0.0f, 0.0f, 0.0f, 0.0f);
    WriteBytes(dir.Path("plant_M.dat"), minute);
    Bytes sample;
    for (int32_t t : {5, 5, 5, 7}) {
        AppendSample(sample, t, 0x07FF, -3.125f);
    }
    WriteBytes(dir.Path("plant_X.dat"), sample);

    const CliRun m = RunCli({"list", dir.Path("plant_M.dat")}, scratch);
    EXPECT_EQ(m.nExit, 0);
    EXPECT_EQ(m.strErr, "");
    EXPECT_EQ(m.strOut, kTabHeadings +
                            "1000000000\t2001/09/08 17:46:40\t03 1 1 X\t      1.50\t      2.25\t"
                            "     -0.50\t  12345.68\n"
                            "1000000020\t2001/09/08 17:47:00\t00 0 0  \t      0.00\t      0.00\t"
                            "      0.00\t      0.00\n");

    const CliRun x = RunCli({"list", dir.Path("plant_X.dat")}, scratch);
    EXPECT_EQ(x.nExit, 0);
    EXPECT_EQ(x.strOut, kTabHeadings +
                            "5\t2106/02/06 22:28:21\t1FF 1 1 X\t     -3.12\t\t\t\n"
                            "5\t2106/02/06 22:28:21\t1FF 1 1 X\t     -3.12\t\t\t\n"
                            "5\t2106/02/06 22:28:21\t1FF 1 1  \t     -3.12\t\t\t\n"
                            "7\t2106/02/06 22:28:23\t1FF 1 1  \t     -3.12\t\t\t\n");
}

TEST_F(ListCommandTest, CsvHasCrLfLinesAndKeepsBlanksAndEmptyFields) {
    Bytes sample;
    AppendSample(sample, 1000000000, 0x0603, 1.5f);
    WriteBytes(dir.Path("a_X.dat"), sample);

    for (const auto& args : {std::vector<std::string>{"list", "--csv", dir.Path("a_X.dat")},
                             std::vector<std::string>{"list", dir.Path("a_X.dat"), "--csv"}}) {
        const CliRun run = RunCli(args, scratch);
        EXPECT_EQ(run.nExit, 0);
        EXPECT_EQ(run.strOut,
                  "TimeT,Date time,AL Q P E,Last Value,Max Value,Min Value,Avg Value\r\n"
                  "1000000000,2001/09/08 17:46:40,03 1 1  ,      1.50,,,\r\n");
    }
}

// Files that hold no whole record list as the headings alone; bytes after the last whole
// record make no row.
TEST_F(ListCommandTest, PartialRecordsMakeNoRows) {
    struct Case {
        const char* name;
        size_t nBytes;
        size_t nRows;
    };
    for (const Case& c : {Case{"empty_X.dat", 0, 0}, Case{"short_X.dat", 9, 0},
                          Case{"short_M.dat", 21, 0}, Case{"two_H.dat", 45, 2}}) {
        SCOPED_TRACE(c.name);
        Bytes bytes(c.nBytes, 0);
        for (size_t at = 0; at + kSummaryRecordSize <= bytes.size(); at += kSummaryRecordSize) {
            WriteLogTime(bytes.data() + at, 32400);
        }
        WriteBytes(dir.Path(c.name), bytes);
        const CliRun run = RunCli({"list", dir.Path(c.name)}, scratch);
        EXPECT_EQ(run.nExit, 0);
        EXPECT_EQ(Lines(run.strOut).size(), 1 + c.nRows);
    }
}

// The listing reads the kind letter before the last '.' of the whole path, as the window.
TEST_F(ListCommandTest, KindLetterIsTheOneBeforeTheLastDotOfThePath) {
    Bytes summary;
    AppendSummary(summary, 28860);
    std::filesystem::create_directory(dir.Path("logs_X.old"));
    std::filesystem::create_directory(dir.Path("old.logs"));
    struct Case {
        std::string name;
        bool bListed;
        size_t nRows;  // one summary record makes two sample records and two bytes
    };
    const Case cases[] = {
        {"abc.M.dat", true, 1},       {"abc_M.DAT", true, 1},  {"abc_M.txt", true, 1},
        {"logs_X.old/abc", true, 2},  {"abc_m.dat", false, 0}, {"abc_M.old.dat", false, 0},
        {"old.logs/abc_M", false, 0}, {".M", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path(c.name), summary);
        const CliRun run = RunCli({"list", dir.Path(c.name)}, scratch);
        if (c.bListed) {
            EXPECT_EQ(run.nExit, 0);
            EXPECT_EQ(run.strErr, "");
            EXPECT_EQ(Lines(run.strOut).size(), 1 + c.nRows);
        } else {
            EXPECT_EQ(run.nExit, 2);
            EXPECT_EQ(run.strOut, "");
            EXPECT_EQ(run.strErr, "quarnel-cli: " + dir.Path(c.name) +
                                      ": no kind letter (X, M, H or D) before the last '.' of "
                                      "the path\n");
        }
    }
}

TEST_F(ListCommandTest, FileThatCannotBeReadGivesOneLineNamingIt) {
    std::filesystem::create_directory(dir.Path("folder_M.dat"));
    WriteBytes(dir.Path("held_M.dat"), Bytes(22, 0));
    const HANDLE hWriter = CreateFileA(dir.Path("held_M.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);

    struct Case {
        std::string name;
        std::string reason;
    };
    std::vector<Case> cases = {{"missing_M.dat", "No such file or directory"},
                               {"folder_M.dat", "Is a directory"},
                               {"held_M.dat", "locked: another program has it open for writing"}};
#ifndef _WIN32
    if (geteuid() != 0) {  // root reads whatever the permission bits say
        WriteBytes(dir.Path("secret_M.dat"), Bytes(22, 0));
        std::filesystem::permissions(dir.Path("secret_M.dat"), std::filesystem::perms::none);
        cases.push_back({"secret_M.dat", "Permission denied"});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli({"list", dir.Path(c.name)}, scratch);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr,
                  "quarnel-cli: " + dir.Path(c.name) + ": cannot open: " + c.reason + "\n");
    }
    CloseHandle(hWriter);
}

#ifndef _WIN32
// Windows has no device that is always full.
TEST_F(ListCommandTest, FailedWriteToStdoutIsTrouble) {
    Bytes sample;
    AppendSample(sample, 28800);
    WriteBytes(dir.Path("a_X.dat"), sample);
    const CliRun run =
        RunCli({"list", dir.Path("a_X.dat")}, scratch, CliOptions::StdoutTo("/dev/full"));
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.strErr, "quarnel-cli: standard output: No space left on device\n");
}
#endif

#ifndef _WIN32
// Follows the started companion, traced from its start, to its first read of path, makes
// change there (as a program writing the log without a lock would), and lets it go on
// untraced. False when it ended first, or when tracing is not allowed here; a companion
// still held is then ended, so that its wait ends.
bool ChangeAtFirstRead(int nPid, const std::string& path, const std::function<void()>& change) {
    int status = 0;
    const auto GiveUp = [&] {
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            kill(nPid, SIGKILL);
        }
        return false;
    };
    if (waitpid(nPid, &status, 0) != nPid || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, nPid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        return GiveUp();
    }
    const std::string target = std::filesystem::canonical(path).string();
    const std::string fds = "/proc/" + std::to_string(nPid) + "/fd/";
    int nSignal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, nPid, nullptr, nSignal) != 0 ||
            waitpid(nPid, &status, 0) != nPid || !WIFSTOPPED(status)) {
            return GiveUp();
        }
        nSignal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        __ptrace_syscall_info info{};
        if (nSignal != 0 || ptrace(PTRACE_GET_SYSCALL_INFO, nPid, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_read) {
            continue;
        }
        std::error_code ec;
        if (std::filesystem::read_symlink(fds + std::to_string(info.entry.args[0]), ec) == target) {
            change();
            // Untraced from here: the sanitizers' leak check traces the process itself.
            return ptrace(PTRACE_DETACH, nPid, nullptr, 0) == 0;
        }
    }
}

// A program that writes a log without taking a lock may cut it short or replace it while
// list reads it: list prints what it read, and says that the log changed, with status 2.
TEST_F(ListCommandTest, LogChangedWhileReadIsSaid) {
    Bytes log;
    for (int i = 0; i < 3; ++i) {
        AppendSummary(log, 1000000000 + 60 * i);
    }
    Bytes other;
    AppendSummary(other, 1000000000);
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        size_t nRows;  // the rows printed: what was read
    };
    const Case cases[] = {
        {"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 30), 0); }, 1},
        {"grown",
         [&](const std::string& path) {
             Bytes longer = log;
             longer.insert(longer.end(), other.begin(), other.end());
             WriteBytes(path, longer);
         },
         3},
        {"replaced",
         [&](const std::string& path) {
             WriteBytes(path + ".next", other);
             std::filesystem::rename(path + ".next", path);
         },
         3},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("live_M.dat");
        WriteBytes(path, log);
        bool bChanged = false;
        CliOptions options;
        options.bTraced = true;
        options.onStarted = [&](int nPid) {
            bChanged = ChangeAtFirstRead(nPid, path, [&] { c.change(path); });
        };
        const CliRun run = RunCli({"list", path}, scratch, options);
        if (!bChanged) {
            GTEST_SKIP() << "this system does not let a test trace its child (ptrace)";
        }
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(Lines(run.strOut).size(), 1 + c.nRows);
        EXPECT_EQ(run.strErr, "quarnel-cli: " + path + ": the log changed while it was read\n");
    }
}
#endif

// Enough rows to fill the output block several times: no row may be lost, cut or doubled
// where one block ends and the next begins.
TEST_F(ListCommandTest, LongListingKeepsEveryRowWhole) {
    constexpr int kRecords = 40000;
    Bytes log;
    for (int i = 0; i < kRecords; ++i) {
        AppendSummary(log, 1000000000 + 60 * i, 0, 1.0f * i, 2.0f * i, -1.0f * i, 0.5f * i);
    }
    WriteBytes(dir.Path("big_M.dat"), log);
    const CliRun run = RunCli({"list", dir.Path("big_M.dat")}, scratch);
    ASSERT_EQ(run.nExit, 0);
    const std::vector<std::string> lines = Lines(run.strOut);
    ASSERT_EQ(lines.size(), kRecords + 1u);
    for (int i = 0; i < kRecords; ++i) {
        const std::string& line = lines[i + 1];
        ASSERT_EQ(line.substr(0, line.find('\t')), std::to_string(1000000000 + 60 * i)) << i;
        ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << i;
    }
}

}  // namespace
