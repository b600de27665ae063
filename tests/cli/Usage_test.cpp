// quarnel-cli's command line: help and version on stdout, mistakes on stderr with status 2.
#include <gtest/gtest.h>

#include "tests/cli/CliFixture.h"

namespace {

// Runs quarnel-cli with good and faulty command lines and pins its exit status, stdout and stderr.
// Each faulty line in the table must end with status 2, an empty stdout and its reason ahead of
// the usage. The last test needs a real log, which it writes into dir before running the program
// there.
class UsageTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir scratch;
};

TEST_F(UsageTest, HelpAndVersion) {
    for (const char* pszHelp : {"--help", "-h"}) {
        // No file is given, yet the status must be 0: the request for help wins over the missing
        // file.
        const CliRun help = RunCli({"list", pszHelp}, scratch);
        EXPECT_EQ(help.nExit, 0);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(help.strOut.rfind("usage: quarnel-cli list [--csv] FILE\n", 0), 0u);
        EXPECT_EQ(help.strErr, "");
    }
    const CliRun version = RunCli({"--version"}, scratch);
    EXPECT_EQ(version.nExit, 0);
    EXPECT_EQ(version.strOut, "quarnel-cli " QUARNEL_VERSION "\n");
}

TEST_F(UsageTest, MistakesGiveOneReasonAndTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"show", "a_M.dat"}, "unknown command show"},
        {{"list", "--tsv", "a_M.dat"}, "unknown option --tsv"},
        {{"list"}, "list: no file given"},
        {{"check"}, "check: no file given"},
        {{"repair", "--dry-run"}, "repair: no file given"},
        {{"list", "a_M.dat", "b_M.dat"}, "list takes one file"},
        {{"check", "--csv", "a_M.dat"}, "--csv belongs to list"},
        {{"list", "--dry-run", "a_M.dat"}, "--dry-run belongs to repair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const CliRun run = RunCli(c.args, scratch);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.strOut, "");
        const std::vector<std::string> lines = Lines(run.strErr);
        // An assertion rather than an expectation, since lines[0] below must exist.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string("quarnel-cli: ") + c.reason);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("usage: ", 0), 0u);
    }
}

// After "--" a name that begins with '-' is a file, not an option.
TEST_F(UsageTest, DoubleDashEndsTheOptions) {
    Bytes log;
    AppendSample(log, 28800);
    WriteBytes(dir.Path("-x_X.dat"), log);
    // The program runs inside dir so that the bare name can be passed; a full path would not begin
    // with '-'.
    const CliOptions inDir = CliOptions::InDirectory(dir.Root().string());
    const CliRun run = RunCli({"list", "--", "-x_X.dat"}, scratch, inDir);
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(Lines(run.strOut).size(), 2u);
    EXPECT_EQ(RunCli({"list", "-x_X.dat"}, scratch, inDir).nExit, 2);

    // A file named like an option, as a glob may bring one, is a file after "--".
    const CliRun repair = RunCli({"repair", "--", "--help"}, scratch, inDir);
    // Taken as an option, --help would give status 0 and the usage on stdout. Status 2 and the
    // complaint about the name show that it was treated as a file.
    EXPECT_EQ(repair.nExit, 2);
    EXPECT_EQ(repair.strOut, "");
    EXPECT_EQ(repair.strErr,
              "quarnel-cli: --help: no kind letter (X, M, H or D) before the first '.' of the "
              "file's name\n");
}

}  // namespace
