// quarnel-cli under a memory cap, as a container or a service with MemoryMax runs it: a log
// the cap cannot hold is refused with a line of its own, and the next file still runs,
// instead of the kernel killing the whole command halfway without a word.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "datalog/RepairPlan.h"
#include "tests/cli/CliFixture.h"
#include "tests/common/ControlGroup.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kCap = 150 * kMiB;
// Records out of order: a repair would have to hold them all, and the cap does not allow it.
constexpr size_t kBigRecords = 200'000'000 / kSummaryRecordSize;

// Log times of calendar times on 1970-01-01: the time base puts 00:00:00 at 28800.
constexpr int32_t At(int h, int m, int s) {
    return 28800 + h * 3600 + m * 60 + s;
}

class MemoryLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One minute a record, last first, written a few MiB at a time; values of zero.
        std::ofstream out(big, std::ios::binary);
        constexpr size_t kPieceRecords = 4 * kMiB / kSummaryRecordSize;
        Bytes piece(kPieceRecords * kSummaryRecordSize);
        for (size_t i = 0; i < kBigRecords;) {
            const size_t nHere = std::min(kPieceRecords, kBigRecords - i);
            for (size_t k = 0; k < nHere; ++k, ++i) {
                WriteLogTime(piece.data() + k * kSummaryRecordSize,
                             At(0, 0, 0) + static_cast<int32_t>(60 * (kBigRecords - i)));
            }
            out.write(reinterpret_cast<const char*>(piece.data()),
                      static_cast<std::streamsize>(nHere * kSummaryRecordSize));
        }
        ASSERT_TRUE(out.good());
        out.close();
        WriteBytes(small, kSmall);
        ASSERT_EQ(stat(big.c_str(), &m_bigBefore), 0);
    }

    // The command's outcome: the big log refused, with what its repair needs and what the
    // limit left (in megabytes, at most nMostAvailable), and untouched; the small one repaired.
    void ExpectBigRefusedSmallRepaired(const CliRun& run, uint64_t nMostAvailable) {
        EXPECT_EQ(run.nExit, 2) << run.strErr;
        const std::vector<std::string> errors = Lines(run.strErr);
        ASSERT_EQ(errors.size(), 1u) << run.strErr;
        const uint64_t nNeeded =
            RepairMemoryBytes(LogKind::Minute, kBigRecords * kSummaryRecordSize);
        const std::string head = "quarnel-cli: " + big + ": too little memory: " +
                                 std::to_string((nNeeded + 999'999) / 1'000'000) + " MB needed, ";
        const std::string tail = " MB available; the log is as it was";
        ASSERT_EQ(errors[0].rfind(head, 0), 0u) << errors[0];
        ASSERT_GT(errors[0].size(), head.size() + tail.size()) << errors[0];
        EXPECT_EQ(errors[0].substr(errors[0].size() - tail.size()), tail) << errors[0];
        // What the program and the shell before it took leaves some tens of MB less.
        const uint64_t nAvailable = std::stoull(errors[0].substr(head.size()));
        EXPECT_LE(nAvailable, nMostAvailable / 1'000'000) << errors[0];
        EXPECT_GE(nAvailable, (nMostAvailable - 60 * kMiB) / 1'000'000) << errors[0];
        EXPECT_EQ(Lines(run.strOut).size(), 1u) << run.strOut;
        EXPECT_EQ(run.strOut.rfind(small + ": minute log, 2 records before, 2 after", 0), 0u)
            << run.strOut;

        // The same file, never rewritten: a repair would have put a new one in its place.
        struct stat after {};
        ASSERT_EQ(stat(big.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, m_bigBefore.st_ino);
        EXPECT_EQ(after.st_size, m_bigBefore.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, m_bigBefore.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, m_bigBefore.st_mtim.tv_nsec);
        EXPECT_EQ(ReadBytes(small + ".bak"), kSmall);
        EXPECT_EQ(TimesOf(ReadBytes(small), LogKind::Minute),
                  (std::vector<int32_t>{At(10, 0, 0), At(10, 1, 0)}));
        // No backup and no work names of the big log's.
        EXPECT_EQ(dir.Names(),
                  (std::vector<std::string>{"big_M.dat", "small_M.dat", "small_M.dat.bak"}));
    }

    TempDir dir;
    TempDir scratch;
    const std::string big = dir.Path("big_M.dat");
    const std::string small = dir.Path("small_M.dat");
    const Bytes kSmall = [] {
        Bytes log;
        AppendSummary(log, At(10, 1, 0));
        AppendSummary(log, At(10, 0, 0));
        return log;
    }();

private:
    struct stat m_bigBefore {};
};

// In a memory control group capped below the big log, the kernel would end the whole command
// at the cap; the refusal comes first, and the small log after it is repaired.
TEST_F(MemoryLimitsTest, ControlGroupCapRefusesTheLogItCannotHold) {
    MemoryGroup group(kCap);
    if (!group.Made()) {
        GTEST_SKIP() << group.Why();
    }
    // The shell joins the group and becomes quarnel-cli, so that every page of it is charged
    // there; 99: it could not join.
    const CliRun run = RunProgram("/bin/sh",
                                  {"-c", "echo $$ >\"$0\" || exit 99; exec \"$@\"",
                                   group.ProcsPath(), QUARNEL_CLI_PATH, "repair", big, small},
                                  scratch);
    ASSERT_NE(run.nExit, 99) << run.strErr;
    ASSERT_NE(run.nExit, -1) << "quarnel-cli was killed (over the group's cap?)";
    ExpectBigRefusedSmallRepaired(run, kCap);
}

// An address space limit (ulimit -v) refuses the log alike, before its memory is asked for.
TEST_F(MemoryLimitsTest, AddressSpaceLimitRefusesTheLogItCannotHold) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUARNEL_SANITIZE)
    GTEST_SKIP() << "the sanitizers' runtime maps far more address space than any limit allows";
#endif
    CliOptions limited;
    limited.nAddressSpaceLimit = static_cast<long>(kCap);
    // One file at a time: a further job's thread would take its stack from the address space
    // the figures are weighed against.
    ExpectBigRefusedSmallRepaired(RunCli({"repair", "-j", "1", big, small}, scratch, limited),
                                  kCap);
}

}  // namespace
#endif
