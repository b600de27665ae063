// The sample logs in samples/: the generator's current output, and each one shows the
// marks of the listing and gives the repair something to do.
#include <gtest/gtest.h>

#include "tests/cli/CliFixture.h"

namespace {

// Compares the committed logs byte for byte with fresh generator output, then puts them through
// list, check and repair. Generated files and repaired copies go into dir, a temporary directory
// of each test's own. Repair therefore works on a copy, and the committed log stays as it was.
const char* const kSamples[] = {"sample_X.dat", "sample_M.dat", "sample_H.dat", "sample_D.dat"};

std::string SamplePath(const char* name) {
    return std::string(QUARNEL_SAMPLES_DIR) + "/" + name;
}

class SamplesTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir scratch;
};

TEST_F(SamplesTest, CommittedSamplesAreTheGeneratorsOutput) {
    const CliRun run = RunProgram(QUARNEL_MAKE_SAMPLE_LOGS_PATH, {dir.Root().string()}, scratch);
    ASSERT_EQ(run.nExit, 0) << run.strErr;
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadBytes(dir.Path(name)), ReadBytes(SamplePath(name)))
            << "run `cmake --build <dir> --target samples` and commit samples/";
    }
}

TEST_F(SamplesTest, EverySampleShowsMarksAndNeedsRepair) {
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        const CliRun list = RunCli({"list", SamplePath(name)}, scratch);
        ASSERT_EQ(list.nExit, 0) << list.strErr;
        const std::vector<std::string> rows = Lines(list.strOut);
        EXPECT_GE(rows.size(), 11u);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
            // The tab after the X makes it the end of a column, so an X inside longer text does
            // not count as a mark.
            return row.find(" X\t") != std::string::npos;
        }));

        const CliRun check = RunCli({"check", SamplePath(name)}, scratch);
        EXPECT_EQ(check.nExit, 1);
        const bool bSummary = std::string(name) != "sample_X.dat";
        // The space before the 0 makes a hit mean a count of exactly zero: " 0 repeated" is found
        // in "faults: 0 repeated" but not in "10 repeated". For sample_X.dat the off period count
        // is left out.
        for (const char* fault : {" 0 out of order", " 0 repeated", " 0 off period"}) {
            if (std::string(fault) != " 0 off period" || bSummary) {
                EXPECT_EQ(check.strOut.find(fault), std::string::npos) << fault;
            }
        }

        std::filesystem::copy_file(SamplePath(name), dir.Path(name));
        EXPECT_EQ(RunCli({"repair", dir.Path(name)}, scratch).nExit, 0);
        // Status 0 here, after 1 for the same bytes before the repair, shows that the repair
        // changed the outcome.
        EXPECT_EQ(RunCli({"check", dir.Path(name)}, scratch).nExit, 0);
    }
}

}  // namespace
