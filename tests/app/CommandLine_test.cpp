// quarnel [toolkit options] [FILE], --help, --version, "--".

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
    const char* name;
    std::vector<CString> args;
    CommandLine::Action action;
    const char* file;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, Reads) {
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(std::string(line.strFile), c.file);
    EXPECT_EQ(line.strError.IsEmpty(), c.action != CommandLine::Action::Error);
}

using A = CommandLine::Action;
const LineCase kLineCases[] = {
    {"Nothing", {}, A::Run, ""},
    {"File", {"a_M.dat"}, A::Run, "a_M.dat"},
    {"Help", {"--help"}, A::Help, ""},
    {"ShortHelp", {"-h"}, A::Help, ""},
    {"Version", {"--version"}, A::Version, ""},
    // Before Qt has taken its options, --help still wins over them.
    {"HelpAfterQtOption", {"-platform", "offscreen", "--help"}, A::Help, ""},
    {"HelpAfterFile", {"a_M.dat", "--help"}, A::Help, ""},
    {"FileNamedHelp", {"--", "--help"}, A::Run, "--help"},
    {"FileAfterDashes", {"--", "-x_M.dat"}, A::Run, "-x_M.dat"},
    {"LoneDashIsAFile", {"-"}, A::Run, "-"},
    {"UnknownOption", {"--frobnicate"}, A::Error, ""},
    {"TwoFiles", {"a_M.dat", "b_M.dat"}, A::Error, "a_M.dat"},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before Qt runs, its own options are set aside as Qt will take them, so that what is left
// reads as it will after Qt: a wrong line is found before a display is needed.
TEST(CommandLineBeforeQt, QtOptionsAreSetAside) {
    const struct {
        std::vector<CString> args;
        std::vector<CString> rest;
    } cases[] = {
        {{"-platform", "offscreen", "a_M.dat"}, {"a_M.dat"}},
        {{"--style", "fusion", "-reverse", "a_M.dat"}, {"a_M.dat"}},
        {{"-style=fusion", "-qwindowtitle", "x y", "--bogus"}, {"--bogus"}},
        {{"a_M.dat", "b_M.dat"}, {"a_M.dat", "b_M.dat"}},
        {{"--", "-platform", "x"}, {"--", "-platform", "x"}},  // files from "--" on
        {{"-platform"}, {"-platform"}},                        // no value: Qt's own error
    };
    for (const auto& c : cases) {
        const std::vector<CString> rest = WithoutQtOptions(c.args);
        ASSERT_EQ(rest.size(), c.rest.size()) << c.args.size();
        for (size_t i = 0; i < rest.size(); ++i) {
            EXPECT_EQ(std::string(rest[i]), std::string(c.rest[i]));
        }
    }
}

// The usage names the toolkit's options only where the toolkit takes some: Qt's on Linux,
// none on Windows.
TEST(CommandLineUsage, NamesTheToolkitsOptionsWhereItTakesAny) {
    const std::string usage = CommandLineUsage();
    const std::string firstLine = usage.substr(0, usage.find('\n'));
    const std::string lastLines = usage.substr(usage.rfind("\n\n") + 2);
#ifdef _WIN32
    EXPECT_EQ(firstLine, "Usage: quarnel [FILE]");
    EXPECT_EQ(usage.find("Qt"), std::string::npos);
    EXPECT_EQ(lastLines,
              "quarnel-cli lists, checks and repairs logs from a shell without a window.\n");
#else
    EXPECT_EQ(firstLine, "Usage: quarnel [Qt options] [FILE]");
    EXPECT_EQ(lastLines,
              "Qt's own options (-platform, -style, -geometry, ...) are taken by Qt.\n"
              "quarnel-cli lists, checks and repairs logs from a shell without a window.\n");
#endif
}

}  // namespace
