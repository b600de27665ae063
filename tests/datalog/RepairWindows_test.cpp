// Repairs on Windows against real programs beside them: a logger holding the log, a second
// repair, programs reading the log or its backup; names in UTF-8 and past the old length
// limit. The share mode the repair holds the log with keeps every program out, whether it
// takes part or not, so the programs here are plain ones (LogNeighbour.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <process.h>

#include <cerrno>
#include <string>
#include <vector>

#include "LogFixture.h"
#include "datalog/LogListing.h"
#include "datalog/LogRepair.h"
#include "platform/os/Files.h"
#include "tests/common/WindowsSpawn.h"

namespace {

// The log neighbour as a child process, asked one command at a time.
class Neighbour {
public:
    Neighbour() {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (_pipe(toChild, 4096, _O_BINARY | _O_NOINHERIT) != 0 ||
            _pipe(fromChild, 4096, _O_BINARY | _O_NOINHERIT) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        m_process = SpawnProgram(QUARNEL_LOG_NEIGHBOUR_PATH, {}, toChild[0], fromChild[1], -1,
                                 /*bWait=*/false);
        EXPECT_NE(m_process, -1) << "the neighbour did not start";
        _close(toChild[0]);
        _close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
    }
    ~Neighbour() {
        if (m_in >= 0) {
            _close(m_in);  // the end of its input ends it
        }
        if (m_process != -1) {
            int status = 0;
            _cwait(&status, m_process, 0);
        }
        if (m_out >= 0) {
            _close(m_out);
        }
    }
    Neighbour(const Neighbour&) = delete;
    Neighbour& operator=(const Neighbour&) = delete;

    // Its answer, or "gone" when it is not there to give one.
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (m_in < 0 || _write(m_in, line.data(), static_cast<unsigned>(line.size())) !=
                            static_cast<int>(line.size())) {
            return "gone";
        }
        std::string answer;
        char c = 0;
        int n = 0;
        while ((n = _read(m_out, &c, 1)) == 1 && c != '\n') {
            if (c != '\r') {
                answer += c;
            }
        }
        return n == 1 ? answer : "gone";
    }

private:
    int m_in = -1;
    int m_out = -1;
    intptr_t m_process = -1;
};

std::string StatusAnswer(RepairStatus status) {
    return "status " + std::to_string(static_cast<int>(status));
}

class CountingSink final : public LogRowSink {
public:
    void DeleteAllRows() override { nRows = 0; }
    void AddRow(const char* const*) override { ++nRows; }
    int64_t nRows = 0;
};

class RepairWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 5; i >= 0; --i) {
            AppendSample(former, 1000 + i, 0, static_cast<float>(i));
        }
        for (int i = 0; i <= 5; ++i) {
            AppendSample(repaired, 1000 + i, 0, static_cast<float>(i));
        }
        AppendSample(earlier, 50);
        Reset();
    }
    void TearDown() override { os::SetFileFaultHook(nullptr); }

    // The log out of order beside the backup of an earlier repair, and nothing else.
    void Reset() {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        WriteBytes(path, former);
        WriteBytes(path + ".bak", earlier);
    }

    void ExpectUnchanged(const std::string& when) {
        EXPECT_EQ(ReadBytes(path), former) << when;
        EXPECT_EQ(ReadBytes(path + ".bak"), earlier) << when;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"w_X.dat", "w_X.dat.bak"})) << when;
    }

    void ExpectRepaired(const std::string& when) {
        EXPECT_EQ(ReadBytes(path), repaired) << when;
        EXPECT_EQ(ReadBytes(path + ".bak"), former) << when;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"w_X.dat", "w_X.dat.bak"})) << when;
    }

    TempDir dir;
    std::string path = dir.Path("w_X.dat");
    Bytes former;
    Bytes repaired;
    Bytes earlier;
    Neighbour neighbour;
};

// A logger holding the log open keeps out a repair in this process and one in another,
// and goes on writing into the log at the path.
TEST_F(RepairWindowsTest, WriterHoldingTheLogMakesEveryRepairRefuse) {
    ASSERT_EQ(neighbour.Ask("write " + path), "held");
    const RepairReport report = RepairLogFile(path.c_str());
    EXPECT_EQ(report.status, RepairStatus::OpenFailed);
    EXPECT_EQ(report.nError, EBUSY);
    Neighbour second;
    EXPECT_EQ(second.Ask("repair " + path), StatusAnswer(RepairStatus::OpenFailed));
    ExpectUnchanged("while the writer holds the log");

    EXPECT_EQ(neighbour.Ask("append 2000"), "appended");
    EXPECT_EQ(neighbour.Ask("close"), "closed");
    Bytes expected = former;
    AppendSample(expected, 2000, 0, 1.0f);
    EXPECT_EQ(ReadBytes(path), expected);
}

// Another program tries the log while a repair stands at one of its calls: from the call
// after the repair took the log to the close of the new log, it is kept out, and the
// repair completes.
TEST_F(RepairWindowsTest, OthersAreKeptOutAtEveryStepOfARepair) {
    const struct {
        const char* scenario;
        const char* command;   // what the other program tries, on the log
        os::FileOp heldAfter;  // the call after which the repair holds the log against it
        std::string refused;   // its answer when kept out
    } cases[] = {
        {"a logger opening the log", "write ", os::FileOp::Open, "refused"},
        {"a second repair", "repair ", os::FileOp::Lock, StatusAnswer(RepairStatus::Busy)},
    };
    for (const auto& c : cases) {
        for (int k = 0;; ++k) {
            Reset();
            int calls = 0;
            bool bTaken = false;
            bool bClosing = false;  // the repair's first close is the new log's, at its end
            std::string step;
            std::string answer;
            os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
                if (calls++ == k && bTaken && !bClosing) {
                    step = os::FileOpName(op);
                    answer = neighbour.Ask(c.command + path);
                    if (answer == "held") {
                        neighbour.Ask("close");
                    }
                }
                bTaken = bTaken || op == c.heldAfter;
                bClosing = bClosing || op == os::FileOp::Close;
                return 0;
            });
            const RepairStatus status = RepairLogFile(path.c_str()).status;
            os::SetFileFaultHook(nullptr);
            if (calls <= k) {
                EXPECT_GT(k, 10) << c.scenario;
                break;
            }
            const std::string when =
                std::string(c.scenario) + " at call " + std::to_string(k) + " (" + step + ")";
            if (!step.empty()) {
                EXPECT_EQ(answer, c.refused) << when;
            }
            EXPECT_EQ(status, RepairStatus::Repaired) << when;
            ExpectRepaired(when);
        }
    }
}

// A program that only reads the log lets the repair through where the file system can
// rename over a file that is open and the reader lets it be deleted (as the listing does,
// on NTFS from Windows 10 on): the former contents end in the backup. Where either is not
// so (a reader through the C runtime; FAT; wine), the repair gives way with the log, the
// earlier backup and the directory as they were.
TEST_F(RepairWindowsTest, ReaderOfTheLogLetsTheRepairCompleteOrChangeNothing) {
    const struct {
        const char* scenario;
        const char* command;
    } cases[] = {
        {"a reader as the listing", "read "},
        {"a reader through the C runtime", "view "},
    };
    for (const auto& c : cases) {
        Reset();
        ASSERT_EQ(neighbour.Ask(c.command + path), "held") << c.scenario;
        const RepairReport report = RepairLogFile(path.c_str());
        const std::string when = std::string(c.scenario) + ": " + report.pszStep;
        if (report.status == RepairStatus::Repaired) {
            ExpectRepaired(when);
        } else {
            EXPECT_EQ(report.status, RepairStatus::Failed) << when;
            ExpectUnchanged(when);
        }
        EXPECT_EQ(neighbour.Ask("close"), "closed");
    }
}

// Names the user's own language writes, and paths longer than the 260 characters of old
// Windows programs, repair and list.
TEST_F(RepairWindowsTest, NamesInUtf8AndLongPathsRepairAndList) {
    std::string deep = dir.Path(std::string(100, 'd'));
    std::filesystem::create_directory(PathOfUtf8(deep));
    deep += "/" + std::string(100, 'e');
    std::filesystem::create_directory(PathOfUtf8(deep));
    const struct {
        const char* scenario;
        std::string path;
    } cases[] = {
        {"a name in Chinese", dir.Path("資料_M.dat")},
        {"a name in Greek and Cyrillic", dir.Path("λόγος_Журнал_M.dat")},
        {"a path past 260 characters", deep + "/" + std::string(60, 'f') + "_M.dat"},
    };
    ASSERT_GT(cases[2].path.size(), 260u);
    Bytes log;
    AppendSummary(log, LogTimeOf(2024, 1, 1, 0, 2, 0));
    AppendSummary(log, LogTimeOf(2024, 1, 1, 0, 1, 30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        WriteBytes(c.path, log);
        const RepairReport report = RepairLogFile(c.path.c_str());
        EXPECT_EQ(report.status, RepairStatus::Repaired) << report.pszStep << ": " << report.nError;
        EXPECT_EQ(
            TimesOf(ReadBytes(c.path), LogKind::Minute),
            (std::vector<int32_t>{LogTimeOf(2024, 1, 1, 0, 1, 0), LogTimeOf(2024, 1, 1, 0, 2, 0)}));
        EXPECT_EQ(ReadBytes(c.path + ".bak"), log);
        EXPECT_EQ(std::string(report.szBackup), c.path + ".bak");
        CountingSink rows;
        const ListResult listed = ListLogRecords(c.path.c_str(), rows);
        EXPECT_EQ(listed.status, ListStatus::Listed);
        EXPECT_EQ(rows.nRows, 2);
    }
    EXPECT_TRUE(std::filesystem::exists(PathOfUtf8(dir.Path("資料_M.dat.bak"))));
}

// The earlier backup gives way to the new one only when a repair completes: a program
// that holds it open without letting it be renamed over (as the C runtime opens for
// reading) makes the repair give up with everything as it was; once it lets go, the next
// repair completes.
TEST_F(RepairWindowsTest, EarlierBackupIsReplacedOnlyWhenTheRepairCompletes) {
    ASSERT_EQ(neighbour.Ask("view " + path + ".bak"), "held");
    const RepairReport held = RepairLogFile(path.c_str());
    EXPECT_EQ(held.status, RepairStatus::Failed);
    ExpectUnchanged(std::string("while a viewer holds the earlier backup: ") + held.pszStep);
    EXPECT_EQ(neighbour.Ask("close"), "closed");

    const RepairReport next = RepairLogFile(path.c_str());
    EXPECT_EQ(next.status, RepairStatus::Repaired);
    ExpectRepaired("once the viewer let go");
}

}  // namespace
