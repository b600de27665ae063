#include "datalog/LogRepair.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LogFixture.h"
#include "platform/os/Files.h"
#include "platform/os/Signals.h"

namespace {

// How many names the file at path has, 0 when it cannot be looked at.
uint32_t NameCount(const std::string& path) {
    os::FileFacts facts;
    return os::GetNameFacts(path.c_str(), facts) ? facts.nLinks : 0;
}

class LogRepairTest : public ::testing::Test {
protected:
    RepairReport Repair(const std::string& name, const Bytes& former) {
        WriteBytes(dir.Path(name), former);
        return RepairLogFile(dir.Path(name).c_str());
    }

    // The directory holds the log, its backup, and nothing else.
    void ExpectRepaired(const std::string& name, const Bytes& former) {
        EXPECT_EQ(ReadBytes(dir.Path(name + ".bak")), former);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{name, name + ".bak"}));
    }

    TempDir dir;
};

TEST_F(LogRepairTest, SampleLogKeepsOneRecordPerTime) {
    Bytes former;
    AppendSample(former, 5, 0x0101, 1.0f);
    AppendSample(former, 3, 0x0202, 2.0f);
    AppendSample(former, 5, 0x0303, 3.0f);
    AppendSample(former, 1, 0x0404, 4.0f);
    const RepairReport report = Repair("s_X.dat", former);
    EXPECT_EQ(report.status, RepairStatus::Repaired);
    EXPECT_EQ(report.nRecordsBefore, 4);
    EXPECT_EQ(report.nRecordsAfter, 3);
    const Bytes after = ReadBytes(dir.Path("s_X.dat"));
    EXPECT_EQ(TimesOf(after, LogKind::Sample), (std::vector<int32_t>{1, 3, 5}));
    // Every byte but the time comes from a record of that time.
    EXPECT_EQ(DecodeSampleRecord(after.data()).Status, 0x0404);
    EXPECT_EQ(DecodeSampleRecord(after.data() + 10).LastValue, 2.0f);
    EXPECT_EQ(DecodeSampleRecord(after.data() + 20).Status, 0x0101);
    ExpectRepaired("s_X.dat", former);
}

TEST_F(LogRepairTest, SummaryLogsKeepTheEarliestRecordOfEachPeriod) {
    const struct {
        const char* name;
        LogKind kind;
        std::vector<int32_t> times;
        std::vector<int32_t> expected;
        std::vector<float> keptValues;  // LastValue of the kept records, in order
    } cases[] = {
        {"m_M.dat",
         LogKind::Minute,
         {LogTimeOf(2024, 3, 1, 10, 0, 30), LogTimeOf(2024, 3, 1, 10, 0, 10),
          LogTimeOf(2024, 3, 1, 10, 1, 0)},
         {LogTimeOf(2024, 3, 1, 10, 0, 0), LogTimeOf(2024, 3, 1, 10, 1, 0)},
         {1.0f, 2.0f}},
        {"h_H.dat",
         LogKind::Hour,
         {LogTimeOf(2024, 3, 1, 9, 59, 59), LogTimeOf(2024, 3, 1, 10, 0, 1)},
         {LogTimeOf(2024, 3, 1, 9, 0, 0), LogTimeOf(2024, 3, 1, 10, 0, 0)},
         {0.0f, 1.0f}},
        {"d_D.dat",
         LogKind::Day,
         {LogTimeOf(2024, 3, 2, 0, 0, 0), LogTimeOf(2024, 3, 1, 23, 0, 0)},
         {LogTimeOf(2024, 3, 1, 0, 0, 0), LogTimeOf(2024, 3, 2, 0, 0, 0)},
         {1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        Bytes former;
        float value = 0.0f;
        for (int32_t t : c.times) {
            AppendSummary(former, t, 0x0603, value, 10.0f + value, -value, value / 2);
            value += 1.0f;
        }
        EXPECT_EQ(Repair(c.name, former).status, RepairStatus::Repaired) << c.name;
        const Bytes after = ReadBytes(dir.Path(c.name));
        EXPECT_EQ(TimesOf(after, c.kind), c.expected) << c.name;
        for (size_t i = 0; i < c.keptValues.size() && (i + 1) * 22 <= after.size(); ++i) {
            const SummaryRecord r = DecodeSummaryRecord(after.data() + i * 22);
            EXPECT_EQ(r.LastValue, c.keptValues[i]) << c.name << " record " << i;
            EXPECT_EQ(r.MaxValue, 10.0f + c.keptValues[i]);
            EXPECT_EQ(r.Status, 0x0603);
        }
        EXPECT_EQ(ReadBytes(dir.Path(std::string(c.name) + ".bak")), former);
    }
}

TEST_F(LogRepairTest, TrailingBytesAreDropped) {
    Bytes former;
    AppendSample(former, 2);
    AppendSample(former, 1);
    former.insert(former.end(), {0xAA, 0xBB, 0xCC});
    const RepairReport report = Repair("t_X.dat", former);
    EXPECT_EQ(report.nTrailingBytes, 3);
    EXPECT_EQ(ReadBytes(dir.Path("t_X.dat")).size(), 20u);
    ExpectRepaired("t_X.dat", former);
}

// A repair never rewrites a file under a kind that may not be its own.
TEST_F(LogRepairTest, NamesWithoutASureKindAreLeftAlone) {
    Bytes log;
    AppendSummary(log, 29000);
    AppendSummary(log, 28900);
    const struct {
        const char* name;
        RepairStatus status;
    } cases[] = {
        {"abc_m.dat", RepairStatus::NoKind},
        {"abc", RepairStatus::NoKind},
        {".M", RepairStatus::NoKind},
        {"abc_M.D.dat", RepairStatus::KindMismatch},
        {"x.M/abc_q.dat", RepairStatus::NoKind},
        {"x.M/abc", RepairStatus::NoKind},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, log);
        const auto before = dir.Names();
        EXPECT_EQ(RepairLogFile(path.c_str()).status, c.status) << c.name;
        EXPECT_EQ(ReadBytes(path), log) << c.name;
        EXPECT_EQ(dir.Names(), before) << c.name;
    }
    EXPECT_EQ(RepairLogFile("").status, RepairStatus::NoKind);
    EXPECT_EQ(RepairLogFile(nullptr).status, RepairStatus::NoKind);
}

// The letter before the first '.' of the file's own name is the kind, and it must be the
// letter before the last '.' of the whole path, which the listing reads: a file the window
// would list as another kind, or not at all, is left alone, and so is a backup.
TEST_F(LogRepairTest, KindComesFromTheFileName) {
    Bytes log;
    AppendSummary(log, LogTimeOf(2024, 1, 1, 0, 0, 30));
    AppendSummary(log, LogTimeOf(2024, 1, 1, 0, 0, 10));
    const struct {
        const char* name;
        RepairStatus status;
        LogKind kind;
    } cases[] = {
        {"logs.H/abc_M.dat", RepairStatus::Repaired, LogKind::Minute},
        {"abc_H.H.dat", RepairStatus::Repaired, LogKind::Hour},
        {"abc_M.old.dat", RepairStatus::KindMismatch, LogKind::Minute},
        {"abc_D.dat.D", RepairStatus::KindMismatch, LogKind::Day},
        {"stationM.dat.bak", RepairStatus::KindMismatch, LogKind::Minute},
        {"aM.fooM.bak", RepairStatus::BackupName, LogKind::Minute},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, log);
        const RepairReport report = RepairLogFile(path.c_str());
        EXPECT_EQ(report.status, c.status) << c.name;
        EXPECT_EQ(report.kind, c.kind) << c.name;
        EXPECT_EQ(std::filesystem::exists(path + ".bak"), c.status == RepairStatus::Repaired)
            << c.name;
        if (c.status != RepairStatus::Repaired) {
            EXPECT_EQ(ReadBytes(path), log) << c.name;
        }
    }
}

TEST_F(LogRepairTest, PathWithoutDirectoryIsRepairedInTheCurrentDirectory) {
    Bytes former;
    AppendSample(former, 2);
    AppendSample(former, 1);
    WriteBytes(dir.Path("c_X.dat"), former);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Root());
    const RepairReport report = RepairLogFile("c_X.dat");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(report.status, RepairStatus::Repaired);
    EXPECT_EQ(TimesOf(ReadBytes(dir.Path("c_X.dat")), LogKind::Sample),
              (std::vector<int32_t>{1, 2}));
    ExpectRepaired("c_X.dat", former);
}

// Paths as long as the system takes are repaired, work names and all: they are names in
// the log's folder, whatever the length of its path.
TEST_F(LogRepairTest, NamesTooLongForTheirBuffersAreRefused) {
    Bytes former;
    AppendSample(former, 2);
    AppendSample(former, 1);
    // A path of the given length, in folders of 200-byte names below the test's directory.
    const auto MakePath = [&](size_t length) {
        std::string path = dir.Root().string();
        while (path.size() + 1 + 200 + 1 + 6 < length) {
            path += "/" + std::string(200, 'd');
            std::filesystem::create_directory(path);
        }
        path += "/";
        return path + std::string(length - path.size() - 6, 'a') + "_X.dat";
    };
    const struct {
        size_t length;
        RepairStatus status;
    } cases[] = {
        {300, RepairStatus::Repaired},  // beyond the 260 bytes of the old buffers
#ifndef _WIN32
        // Under wine the Unix path beneath a Windows path this long passes Linux's limit.
        {4080, RepairStatus::Repaired},
        {4090, RepairStatus::Repaired},
#endif
    };
    for (const auto& c : cases) {
        const std::string path = MakePath(c.length);
        ASSERT_EQ(path.size(), c.length);
        WriteBytes(path, former);
        EXPECT_EQ(RepairLogFile(path.c_str()).status, c.status) << c.length;
        if (c.status == RepairStatus::Repaired) {
            EXPECT_EQ(ReadBytes(path + ".bak"), former) << c.length;
        } else {
            EXPECT_EQ(ReadBytes(path), former);
            EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
        }
    }
    EXPECT_EQ(RepairLogFile(std::string(5000, 'a').append("_X.dat").c_str()).status,
              RepairStatus::NameTooLong);
}

TEST_F(LogRepairTest, MissingOrLockedLogsAreLeftAlone) {
    EXPECT_EQ(RepairLogFile(dir.Path("none_X.dat").c_str()).status, RepairStatus::OpenFailed);
    std::filesystem::create_directory(dir.Path("folder_X.dat"));
    EXPECT_EQ(RepairLogFile(dir.Path("folder_X.dat").c_str()).status, RepairStatus::OpenFailed);

    Bytes former;
    AppendSample(former, 2);
    AppendSample(former, 1);
    const std::string path = dir.Path("w_X.dat");
    WriteBytes(path, former);
    WriterLock writer(path);
    ASSERT_TRUE(writer.Locked());
    const RepairReport report = RepairLogFile(path.c_str());
    writer.Release();
    EXPECT_EQ(report.status, RepairStatus::OpenFailed);
    EXPECT_EQ(ReadBytes(path), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder_X.dat", "w_X.dat"}));
}

// A log that a repair would leave byte for byte as it is gets no new file and no backup, so
// a second repair (a second press of Fix Data) cannot put the repaired log in the place of
// the only copy of the original.
TEST_F(LogRepairTest, LogsInOrderAreLeftUntouched) {
    Bytes scrambled;
    AppendSummary(scrambled, LogTimeOf(2024, 1, 1, 5, 30, 0));
    AppendSummary(scrambled, LogTimeOf(2024, 1, 1, 4, 10, 0));
    Bytes ordered;
    AppendSample(ordered, 1);
    AppendSample(ordered, 3);
    const struct {
        const char* name;
        Bytes log;
        int nRepairs;
    } cases[] = {
        {"e_M.dat", {}, 1},
        {"o_X.dat", ordered, 1},
        {"r_H.dat", scrambled, 3},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.log);
        RepairReport report;
        for (int i = 0; i < c.nRepairs; ++i) {
            report = RepairLogFile(path.c_str());
        }
        EXPECT_EQ(report.status, RepairStatus::NothingToRepair) << c.name;
        EXPECT_FALSE(report.bChanges) << c.name;
        if (c.nRepairs == 1) {
            EXPECT_EQ(ReadBytes(path), c.log) << c.name;
            EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(path + ".bak"), c.log) << c.name;
        }
    }
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"e_M.dat", "o_X.dat", "r_H.dat", "r_H.dat.bak"}));
}

TEST_F(LogRepairTest, DryRunReportsWithoutWriting) {
    Bytes former;
    AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 1, 5));
    AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 0, 0));
    AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 0, 0));
    WriteBytes(dir.Path("d_M.dat"), former);
    const RepairReport report = RepairLogFile(dir.Path("d_M.dat").c_str(), true);
    EXPECT_EQ(report.status, RepairStatus::Planned);
    EXPECT_TRUE(report.bChanges);
    EXPECT_EQ(report.nRecordsBefore, 3);
    EXPECT_EQ(report.nRecordsAfter, 2);
    EXPECT_EQ(report.nOutOfOrder, 1);
    EXPECT_EQ(report.nOffPeriod, 1);
    EXPECT_EQ(report.nMoved, 1);
    EXPECT_EQ(ReadBytes(dir.Path("d_M.dat")), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"d_M.dat"}));
}

#ifndef _WIN32
// Permission bits are Linux's; Windows keeps the access list, which the repair copies.
TEST_F(LogRepairTest, PermissionBitsAreKept) {
    Bytes former;
    AppendSample(former, 2);
    AppendSample(former, 1);
    WriteBytes(dir.Path("p_X.dat"), former);
    chmod(dir.Path("p_X.dat").c_str(), 0640);
    RepairLogFile(dir.Path("p_X.dat").c_str());
    struct stat st {};
    stat(dir.Path("p_X.dat").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

// Where log times wrap (2038-01-18 19:14:07 is followed by log time -2^31), the records of
// one minute still become one record, and the written times still rise.
TEST_F(LogRepairTest, PeriodAcrossTheLogTimeWrapStaysOneRecord) {
    Bytes former;
    AppendSummary(former, -2147483647 - 1 + 5, 0, 1.0f);  // 19:14:13
    AppendSummary(former, 2147483647 - 3, 0, 2.0f);       // 19:14:04, the earliest
    AppendSummary(former, 2147483647 - 200, 0, 3.0f);     // 19:10:47
    EXPECT_EQ(Repair("w_M.dat", former).status, RepairStatus::Repaired);
    const Bytes after = ReadBytes(dir.Path("w_M.dat"));
    EXPECT_EQ(TimesOf(after, LogKind::Minute),
              (std::vector<int32_t>{2147483647 - 247, 2147483647 - 7}));
    EXPECT_EQ(DecodeSummaryRecord(after.data() + 22).LastValue, 2.0f);
}

// Random logs against a model of the result: rising unique aligned times, for each period
// the record with its earliest raw time (the first in the file among equals), every other
// byte unchanged, the backup equal to the former file.
TEST_F(LogRepairTest, RandomLogsMatchTheModel) {
    std::mt19937 rng(2024);
    const LogKind kinds[] = {LogKind::Sample, LogKind::Minute, LogKind::Hour, LogKind::Day};
    for (int round = 0; round < 300; ++round) {
        const LogKind kind = kinds[round % 4];
        const int size = RecordSize(kind);
        const int32_t base = LogTimeOf(2024, 6, 1, 0, 0, 0);
        const int spread = std::uniform_int_distribution<int>(1, 3 * 86400)(rng);
        const int n = std::uniform_int_distribution<int>(0, 60)(rng);
        Bytes former(static_cast<size_t>(n * size));
        for (uint8_t& b : former) {
            b = static_cast<uint8_t>(rng());
        }
        std::map<int32_t, std::pair<int32_t, int>> model;  // aligned -> (raw, index)
        for (int i = 0; i < n; ++i) {
            const int32_t raw = base + std::uniform_int_distribution<int>(0, spread)(rng);
            WriteLogTime(former.data() + i * size, raw);
            SYSTEMTIME st{};
            LogTimeToCalendar(raw, st);
            const int32_t aligned = raw - static_cast<int32_t>(PeriodRemainder(kind, st));
            auto [it, inserted] = model.try_emplace(aligned, raw, i);
            if (!inserted && raw < it->second.first) {
                it->second = {raw, i};
            }
        }
        const std::string name = "r" + std::to_string(round) + "_" + LogKindLetter(kind) + ".dat";
        const RepairStatus status = Repair(name, former).status;
        ASSERT_TRUE(status == RepairStatus::Repaired || status == RepairStatus::NothingToRepair);
        const Bytes after = ReadBytes(dir.Path(name));
        ASSERT_EQ(after.size(), model.size() * size) << name;
        size_t at = 0;
        for (const auto& [aligned, kept] : model) {
            EXPECT_EQ(ReadLogTime(after.data() + at), aligned) << name;
            EXPECT_TRUE(std::equal(after.begin() + at + 4, after.begin() + at + size,
                                   former.begin() + kept.second * size + 4))
                << name << " record of " << aligned;
            at += size;
        }
        if (status == RepairStatus::Repaired) {
            EXPECT_EQ(ReadBytes(dir.Path(name + ".bak")), former) << name;
        } else {
            EXPECT_EQ(after, former) << name;
        }
    }
}

// Failures and stops at every call of the repair, with a backup from an earlier repair.
class RepairFaultTest : public LogRepairTest {
protected:
    void SetUp() override {
        AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 2, 10), 1);
        AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 1, 0), 2);
        AppendSummary(former, LogTimeOf(2024, 1, 1, 0, 2, 0), 3);
        AppendSummary(earlier, LogTimeOf(2023, 1, 1, 0, 0, 0), 9);
        // What a repair that runs to its end writes.
        WriteBytes(dir.Path("model_M.dat"), former);
        RepairLogFile(dir.Path("model_M.dat").c_str());
        repaired = ReadBytes(dir.Path("model_M.dat"));
        std::filesystem::remove(dir.Path("model_M.dat"));
        std::filesystem::remove(dir.Path("model_M.dat.bak"));
        ASSERT_NE(repaired, former);
    }
    void TearDown() override { os::SetFileFaultHook(nullptr); }

    void Reset() {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        WriteBytes(path, former);
        WriteBytes(path + ".bak", earlier);
    }

    // The names other than the log and its backup.
    std::vector<std::string> Others() const {
        std::vector<std::string> others;
        for (const std::string& name : dir.Names()) {
            if (name != "f_M.dat" && name != "f_M.dat.bak") {
                others.push_back(name);
            }
        }
        return others;
    }

    // After a completed repair, whatever came before: the log repaired, the former contents
    // in the backup as a file of its own, and no other name.
    void ExpectSettled(const std::string& when) {
        EXPECT_EQ(ReadBytes(path), repaired) << when;
        EXPECT_EQ(ReadBytes(path + ".bak"), former) << when;
        EXPECT_EQ(Others(), std::vector<std::string>{}) << when;
        EXPECT_EQ(NameCount(path), 1u) << when;
        EXPECT_EQ(NameCount(path + ".bak"), 1u) << when;
    }

    // The path holds a complete log, and the former contents are at the path or the backup.
    void ExpectPromiseKept(const std::string& when) {
        const Bytes at = ReadBytes(path);
        EXPECT_TRUE(at == former || at == repaired) << when;
        if (at != former) {
            EXPECT_EQ(ReadBytes(path + ".bak"), former) << when;
        }
    }

    Bytes former;
    Bytes earlier;
    Bytes repaired;
    std::string path = dir.Path("f_M.dat");
};

TEST_F(RepairFaultTest, AnyFailingCallChangesNothingOrCompletes) {
    for (int k = 0;; ++k) {
        Reset();
        int calls = 0;
        std::string failed;
        os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
            if (calls++ != k) {
                return 0;
            }
            failed = os::FileOpName(op);
            return op == os::FileOp::Write ? ENOSPC : EIO;
        });
        const RepairReport report = RepairLogFile(path.c_str());
        os::SetFileFaultHook(nullptr);
        if (calls <= k) {
            EXPECT_EQ(report.status, RepairStatus::Repaired);
            EXPECT_GT(k, 12);
            break;
        }
        const std::string when = "call " + std::to_string(k) + " (" + failed + ") failing";
        ExpectPromiseKept(when);
        if (report.status == RepairStatus::Repaired || report.status == RepairStatus::NotDurable ||
            report.status == RepairStatus::NotClean) {
            // Only a failure after the swap, or of what a repair can do without (a lease),
            // still completes; a work name that could not be removed may stay for the next
            // repair, and is then reported, but never the only copy of anything.
            EXPECT_EQ(report.status == RepairStatus::NotClean, !Others().empty()) << when;
            EXPECT_EQ(ReadBytes(path), repaired) << when;
            for (const std::string& name : Others()) {
                const Bytes left = ReadBytes(dir.Path(name));
                EXPECT_TRUE(left == earlier || left == former) << when << " left " << name;
            }
        } else {
            EXPECT_EQ(ReadBytes(path), former) << when;
            EXPECT_EQ(ReadBytes(path + ".bak"), earlier) << when;
            EXPECT_EQ(Others(), std::vector<std::string>{}) << when;
        }
        // Whatever it left, the next repair ends with the log repaired, the former contents
        // in the backup, and nothing else.
        RepairLogFile(path.c_str());
        ExpectSettled(when);
    }
}

#ifndef _WIN32
// The stops of a process at a chosen call need fork; Windows has no way to stop a process
// there.
//
// Stopped before any call, a repair leaves the log whole, and nothing behind that passes
// for a log; the next repair finishes or undoes it. Also where the file system has neither
// unnamed files, hard links nor exchanges, and the work names are plain files and copies.
TEST_F(RepairFaultTest, StopAtAnyCallIsSettledByTheNextRepair) {
    const std::string directory = dir.Root().string();
    const auto NoLinks = [&](os::FileOp op, LPCSTR pszPath) {
        if (op == os::FileOp::CreateTemp && pszPath == directory) {
            return EOPNOTSUPP;
        }
        return op == os::FileOp::Link ? EPERM : op == os::FileOp::Exchange ? EOPNOTSUPP : 0;
    };
    for (const bool bLinks : {true, false}) {
        std::set<Recovery> recoveries;
        for (int k = 0;; ++k) {
            Reset();
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int calls = 0;
                os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
                    if (calls++ == k) {
                        _exit(0);  // the process stops just before the k-th call
                    }
                    return bLinks ? 0 : NoLinks(op, pszPath);
                });
                RepairLogFile(path.c_str());
                _exit(3);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            const std::string when = std::string(bLinks ? "" : "without links: ") +
                                     "stop before call " + std::to_string(k);
            ExpectPromiseKept(when);
            for (const std::string& name : Others()) {
                EXPECT_EQ(name.rfind(".f_M.dat.", 0), 0u) << when << " left " << name;
            }
            if (!bLinks) {
                os::SetFileFaultHook(NoLinks);
            }
            const RepairReport next = RepairLogFile(path.c_str());
            os::SetFileFaultHook(nullptr);
            EXPECT_TRUE(next.status == RepairStatus::Repaired ||
                        next.status == RepairStatus::NothingToRepair)
                << when << ": " << static_cast<int>(next.status);
            recoveries.insert(next.recovery);
            ExpectSettled(when);
            if (WEXITSTATUS(status) == 3) {
                EXPECT_GT(k, 12);
                break;
            }
        }
        // Stops both before and after the swap were met.
        EXPECT_EQ(recoveries,
                  (std::set<Recovery>{Recovery::None, Recovery::Finished, Recovery::Undone}))
            << bLinks;
    }
}

// A stop asked for (Ctrl+C, a hang-up, a kill) at any call: before the swap the repair
// puts everything back and says it stopped; after it, the repair completes.
TEST_F(RepairFaultTest, StopRequestAtAnyCallFinishesOrRollsBack) {
    std::set<RepairStatus> statuses;
    for (int k = 0;; ++k) {
        Reset();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            os::CatchStopRequests();
            int calls = 0;
            os::SetFileFaultHook([&](os::FileOp, LPCSTR) {
                if (calls++ == k) {
                    kill(getpid(), SIGTERM);
                }
                return 0;
            });
            const RepairStatus status = RepairLogFile(path.c_str()).status;
            const char reached = calls > k ? 1 : 0;
            _exit(write(fds[1], &reached, 1) == 1 ? static_cast<int>(status) : 100);
        }
        close(fds[1]);
        char reached = 0;
        const bool bRead = read(fds[0], &reached, 1) == 1;
        close(fds[0]);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        ASSERT_TRUE(bRead && WIFEXITED(wstatus)) << "the stop request ended the process";
        const auto status = static_cast<RepairStatus>(WEXITSTATUS(wstatus));
        const std::string when = "stop asked before call " + std::to_string(k);
        if (!reached) {
            EXPECT_EQ(status, RepairStatus::Repaired);
            break;
        }
        statuses.insert(status);
        if (status == RepairStatus::Stopped) {
            EXPECT_EQ(ReadBytes(path), former) << when;
            EXPECT_EQ(ReadBytes(path + ".bak"), earlier) << when;
            EXPECT_EQ(Others(), std::vector<std::string>{}) << when;
        } else {
            EXPECT_EQ(status, RepairStatus::Repaired) << when;
            ExpectSettled(when);
        }
    }
    EXPECT_EQ(statuses, (std::set<RepairStatus>{RepairStatus::Stopped, RepairStatus::Repaired}));
}
#endif

// Where the file system has neither hard links nor unnamed files, the new log is a named
// private file and the backup a flushed copy.
TEST_F(RepairFaultTest, BackupIsCopiedWhereLinksAreImpossible) {
    Reset();
    const std::string directory = dir.Root().string();
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
        if (op == os::FileOp::CreateTemp && pszPath == directory) {
            return EOPNOTSUPP;
        }
        return op == os::FileOp::Link ? EPERM : 0;
    });
    EXPECT_EQ(RepairLogFile(path.c_str()).status, RepairStatus::Repaired);
    EXPECT_EQ(ReadBytes(path), repaired);
    EXPECT_EQ(ReadBytes(path + ".bak"), former);
    EXPECT_EQ(Others(), std::vector<std::string>{});
}

}  // namespace
