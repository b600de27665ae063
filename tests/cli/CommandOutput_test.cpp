// What every command does with what it prints: names escaped alike in list, check and
// repair, and an output whose reader went away stops the command before its next file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliFixture.h"

namespace {

class CommandOutputTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir scratch;
};

// Each name is of a missing log, so that every command names it in its error line.
TEST_F(CommandOutputTest, EveryCommandEscapesNamesAlike) {
    struct Case {
        const char* what;
        std::string name;
        std::string printed;
    };
    std::vector<Case> cases = {
        {"newline forging a line", "gone\n_M.dat: repaired\t_M.dat",
         "gone\\n_M.dat: repaired\\t_M.dat"},
        {"terminal escape", "a\x1b]0;title\x07_M.dat", "a\\x1B]0;title\\x07_M.dat"},
        {"C1 escape",
         "b\xc2\x9b"
         "2J_M.dat",
         "b\\xC2\\x9B2J_M.dat"},
        {"a name in Chinese", "資料_M.dat", "資料_M.dat"},
    };
#ifndef _WIN32  // Windows' command line carries characters, never stray bytes
    cases.push_back({"bytes that are not UTF-8", "caf\xe9\xff_M.dat", "caf\\xE9\\xFF_M.dat"});
#endif
    const CliOptions inDir = CliOptions::InDirectory(dir.Root().string());
    for (const Case& c : cases) {
        for (const char* pszCommand : {"list", "check", "repair"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + pszCommand);
            const CliRun run = RunCli({pszCommand, c.name}, scratch, inDir);
            EXPECT_EQ(run.nExit, 2);
            EXPECT_EQ(run.strOut, "");
            EXPECT_EQ(run.strErr,
                      "quarnel-cli: " + c.printed + ": cannot open: No such file or directory\n");
        }
    }
}

#ifndef _WIN32
// Pipes that refuse a write to a reader gone, and SIGPIPE, are Linux's.
//
// As `quarnel-cli repair *.dat | head -1`: the reader takes a line and goes. The command
// says so once, leaves the files after the one it was on untouched, and ends with 2.
TEST_F(CommandOutputTest, AReaderThatGoesAwayStopsTheCommand) {
    constexpr int kLogs = 60;  // far more lines than the pipe holds
    Bytes unordered;
    for (int32_t t : {2, 1}) {
        AppendSample(unordered, t);
    }
    Bytes listed;
    for (int i = 0; i < 2000; ++i) {
        AppendSample(listed, 28800 + i);
    }
    std::vector<std::string> logs;
    for (int i = 0; i < kLogs; ++i) {
        logs.push_back(dir.Path("log" + std::to_string(100 + i) + "_X.dat"));
    }
    struct Case {
        const char* command;
        bool bManyFiles;
        const char* err;
    };
    const Case cases[] = {
        {"repair", true, "quarnel-cli: standard output closed; stopped before the next file\n"},
        {"check", true, "quarnel-cli: standard output closed; stopped before the next file\n"},
        {"list", false, "quarnel-cli: standard output closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (const std::string& log : logs) {
            WriteBytes(log, unordered);
            std::filesystem::remove(log + ".bak");
        }
        WriteBytes(dir.Path("long_X.dat"), listed);
        std::vector<std::string> args = {c.command};
        if (c.bManyFiles) {
            // One file at a time: none is begun after the one whose lines failed.
            args.insert(args.end(), {"-j", "1"});
            args.insert(args.end(), logs.begin(), logs.end());
        } else {
            args.push_back(dir.Path("long_X.dat"));
        }
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);  // the smallest pipe: a few lines fill it
        CliOptions options;
        options.nStdoutFd = fds[1];
        std::string strRead;
        options.onStarted = [&](int) {
            close(fds[1]);
            char buffer[64];
            while (strRead.find('\n') == std::string::npos) {
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                strRead.append(buffer, static_cast<size_t>(n));
            }
            close(fds[0]);
        };
        const CliRun run = RunCli(args, scratch, options);
        EXPECT_NE(strRead.find('\n'), std::string::npos);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.strErr, c.err);
        if (std::string(c.command) != "repair") {
            continue;
        }
        // The logs up to the one whose line did not get through are repaired, whole; the
        // rest are as they were, without a backup.
        int nRepaired = 0;
        while (nRepaired < kLogs && std::filesystem::exists(logs[nRepaired] + ".bak")) {
            EXPECT_EQ(TimesOf(ReadBytes(logs[nRepaired]), LogKind::Sample),
                      (std::vector<int32_t>{1, 2}));
            ++nRepaired;
        }
        EXPECT_GE(nRepaired, 1);
        EXPECT_LT(nRepaired, kLogs - 1);
        for (int i = nRepaired; i < kLogs; ++i) {
            EXPECT_EQ(ReadBytes(logs[i]), unordered) << logs[i];
            EXPECT_FALSE(std::filesystem::exists(logs[i] + ".bak")) << logs[i];
        }
    }
}

// Another fault of the output (here: a full device) is said with its reason, and stops the
// command the same way.
TEST_F(CommandOutputTest, AFullOutputStopsTheCommandWithItsReason) {
    Bytes unordered;
    for (int32_t t : {2, 1}) {
        AppendSample(unordered, t);
    }
    WriteBytes(dir.Path("a_X.dat"), unordered);
    WriteBytes(dir.Path("b_X.dat"), unordered);
    // One file at a time: the file after the one whose lines failed is never begun.
    const CliRun run = RunCli({"repair", "-j", "1", dir.Path("a_X.dat"), dir.Path("b_X.dat")},
                              scratch, CliOptions::StdoutTo("/dev/full"));
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.strErr,
              "quarnel-cli: standard output: No space left on device; stopped before the next "
              "file\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("a_X.dat.bak")));
    EXPECT_EQ(ReadBytes(dir.Path("b_X.dat")), unordered);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("b_X.dat.bak")));
}
#endif

}  // namespace
