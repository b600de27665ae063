// Repairs on Windows against real programs beside them: a logger holding the log, a second
// repair, programs reading the log or its backup; names in UTF-8 and past the old length
// limit. The share mode the repair holds the log with keeps every program out, whether it
// takes part or not, so the programs here are plain ones (LogNeighbour.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <process.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogFixture.h"
#include "datalog/LogListing.h"
#include "datalog/LogRepair.h"
#include "platform/os/Files.h"
#include "platform/os/Folder.h"
#include "tests/common/WindowsAttributes.h"
#include "tests/common/WindowsSpawn.h"
#include "tests/datalog/NeighbourProcess.h"

namespace {

using Neighbour = NeighbourProcess;

std::string StatusAnswer(RepairStatus status) {
    return "status " + std::to_string(static_cast<int>(status));
}

class CountingSink final : public LogRowSink {
public:
    void Begin() override { nRows = 0; }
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
// repair completes. Where the file system replaces no file that is open (wine, FAT), the
// former log stands aside for a moment before the new one takes its name: a logger that
// opens only an existing log finds none then and tries later, a second repair finds no log,
// and a logger that makes its log anew puts one there, whose record the repair then keeps
// in the log it gives way to.
TEST_F(RepairWindowsTest, OthersAreKeptOutAtEveryStepOfARepair) {
    const struct {
        const char* scenario;
        const char* command;     // what the other program tries, on the log
        os::FileOp heldAfter;    // the call after which the repair holds the log against it
        std::string refused;     // its answer when kept out
        std::string whileAside;  // its answer while the log's name has no file
    } cases[] = {
        {"a logger opening the log", "write ", os::FileOp::Open, "refused", "refused"},
        {"a logger making its log anew", "create ", os::FileOp::Open, "refused", "held"},
        {"a second repair", "repair ", os::FileOp::Lock, StatusAnswer(RepairStatus::Busy),
         StatusAnswer(RepairStatus::OpenFailed)},
    };
    const std::string asideName = dir.Path(".w_X.dat.old");
    for (const auto& c : cases) {
        int nAside = 0;          // calls met while the log's name had no file
        bool bSetAside = false;  // a swap stood the former log aside
        int nFirstHeld = 0;      // the first call at which the log is held
        for (int k = 0;; ++k) {
            Reset();
            k = std::max(k, nFirstHeld);
            int calls = 0;
            bool bTaken = false;
            bool bSwapping = false;
            bool bClosing = false;  // the first close after the swap is the new log's, at the end
            bool bPast = false;     // call k came after the log was let go of
            bool bAside = false;
            std::string step;
            std::string answer;
            os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
                if (calls == k && bClosing) {
                    bPast = true;
                }
                if (calls++ == k && bTaken && !bClosing) {
                    step = os::FileOpName(op);
                    bAside = !std::filesystem::exists(PathOfUtf8(path));
                    answer = neighbour.Ask(c.command + path);
                    if (answer == "held") {
                        neighbour.Ask("append 2000");
                        neighbour.Ask("close");
                    }
                }
                const bool bRename = op == os::FileOp::Rename && pszPath;
                if (!bTaken && op == c.heldAfter && nFirstHeld == 0) {
                    nFirstHeld = calls;
                }
                bTaken = bTaken || op == c.heldAfter;
                bSwapping = bSwapping || (bRename && path == pszPath);
                bSetAside = bSetAside || (bRename && asideName == pszPath);
                bClosing = bClosing || (op == os::FileOp::Close && bSwapping);
                return 0;
            });
            const RepairReport report = RepairLogFile(path.c_str());
            os::SetFileFaultHook(nullptr);
            if (calls <= k || bPast) {
                EXPECT_GT(k, 10) << c.scenario;
                break;
            }
            const std::string when =
                std::string(c.scenario) + " at call " + std::to_string(k) + " (" + step + ")";
            if (step.empty()) {
                EXPECT_EQ(report.status, RepairStatus::Repaired) << when;
                ExpectRepaired(when);
                continue;
            }
            if (!bAside) {
                EXPECT_EQ(answer, c.refused) << when;
                EXPECT_EQ(report.status, RepairStatus::Repaired) << when;
                ExpectRepaired(when);
                continue;
            }
            ++nAside;
            EXPECT_EQ(answer, c.whileAside) << when;
            if (answer != "held") {
                EXPECT_EQ(report.status, RepairStatus::Repaired) << when;
                ExpectRepaired(when);
                continue;
            }
            // The logger's log is not replaced: the repair gives way, its record kept.
            EXPECT_NE(report.status, RepairStatus::Repaired) << when;
            Bytes expected = former;
            AppendSample(expected, 2000, 0, 1.0f);
            EXPECT_EQ(ReadBytes(path), expected) << when;
            EXPECT_EQ(ReadBytes(path + ".bak"), earlier) << when;
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"w_X.dat", "w_X.dat.bak"})) << when;
        }
        // One call stands in that moment; where open files are replaced in place, there is
        // no such moment.
        EXPECT_EQ(nAside, bSetAside ? 1 : 0) << c.scenario;
    }
}

// A program that only reads the log lets the repair through when it lets the log be
// deleted, as the listing does: the former contents end in the backup, and the program
// reads on in the former log, whose name goes when it lets go. One that does not (the C
// runtime's reader) makes the repair give way with the log, the earlier backup and the
// folder as they were, and the message says what stands in the way.
TEST_F(RepairWindowsTest, ReaderOfTheLogLetsTheRepairCompleteOrSaysItDoesNot) {
    ASSERT_EQ(neighbour.Ask("read " + path), "held");
    const RepairReport sharing = RepairLogFile(path.c_str());
    EXPECT_EQ(sharing.status, RepairStatus::Repaired)
        << static_cast<int>(sharing.step) << ": " << sharing.nError;
    EXPECT_EQ(neighbour.Ask("close"), "closed");
    ExpectRepaired("once the reader that lets the log be deleted let go");

    Reset();
    ASSERT_EQ(neighbour.Ask("view " + path), "held");
    const RepairReport holding = RepairLogFile(path.c_str());
    EXPECT_EQ(holding.status, RepairStatus::Failed);
    EXPECT_EQ(holding.nError, EREADERHOLDS) << static_cast<int>(holding.step);
    EXPECT_STREQ(os::ErrorText(holding.nError),
                 "another program is reading it and does not let it be replaced");
    ExpectUnchanged(std::string("while the C runtime's reader holds the log: ") +
                    std::to_string(static_cast<int>(holding.step)));
    EXPECT_EQ(neighbour.Ask("close"), "closed");
}

// The words a refused repair gives name what the program in the way does, as a Windows
// user sees it: a logger writing, or a program that shares the log with nobody.
TEST_F(RepairWindowsTest, ProgramsHoldingTheLogAreNamedForWhatTheyDo) {
    const struct {
        const char* scenario;
        const char* command;
        int nError;
    } cases[] = {
        {"a logger writing", "write ", EBUSY},
        {"a reader sharing nothing", "lock ", EHELDUNSHARED},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(neighbour.Ask(c.command + path), "held") << c.scenario;
        const RepairReport report = RepairLogFile(path.c_str());
        EXPECT_EQ(report.status, RepairStatus::OpenFailed) << c.scenario;
        EXPECT_EQ(report.nError, c.nError) << c.scenario << ": " << os::ErrorText(report.nError);
        EXPECT_EQ(neighbour.Ask("close"), "closed");
        ExpectUnchanged(c.scenario);
    }
    EXPECT_STREQ(os::ErrorText(EHELDUNSHARED), "another program holds it without sharing it");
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
        EXPECT_EQ(report.status, RepairStatus::Repaired)
            << static_cast<int>(report.step) << ": " << report.nError;
        EXPECT_EQ(
            TimesOf(ReadBytes(c.path), LogKind::Minute),
            (std::vector<int32_t>{LogTimeOf(2024, 1, 1, 0, 1, 0), LogTimeOf(2024, 1, 1, 0, 2, 0)}));
        EXPECT_EQ(ReadBytes(c.path + ".bak"), log);
        EXPECT_EQ(std::string(report.szBackup), c.path + ".bak");
        CountingSink rows;
        const LogOpen listed = ListLogRecords(c.path.c_str(), rows);
        EXPECT_EQ(listed.status, LogOpenStatus::Read);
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
    ExpectUnchanged(std::string("while a viewer holds the earlier backup: ") +
                    std::to_string(static_cast<int>(held.step)));
    EXPECT_EQ(neighbour.Ask("close"), "closed");

    const RepairReport next = RepairLogFile(path.c_str());
    EXPECT_EQ(next.status, RepairStatus::Repaired);
    ExpectRepaired("once the viewer let go");
}

// A logger that opens its log for every record, appends it and closes, while repairs run
// one after another: every record it wrote is in the log afterwards, once, whether it opens
// only an existing log or makes one anew when it finds none, and whatever each repair
// said. Its times fall, so that each repair has records to put in order.
TEST_F(RepairWindowsTest, LoggerBesideRepairsLosesNoRecord) {
    constexpr int kRecords = 300;
    constexpr int kRepairs = 20;
    constexpr int32_t kFirstTime = 100000;
    const std::set<RepairStatus> kHonest = {
        RepairStatus::Repaired,  // the logger's records so far in order, the former in .bak
        RepairStatus::NothingToRepair,
        RepairStatus::OpenFailed,   // the logger had the log open
        RepairStatus::Interrupted,  // the logger got in: everything put back
        RepairStatus::Failed,       // the logger made the log anew during the swap: given way
        RepairStatus::LateKept,     // records the logger wrote meanwhile kept beside the log
    };
    for (const char* mode : {"existing", "always"}) {
        SCOPED_TRACE(mode);
        Reset();
        ASSERT_EQ(neighbour.Ask("logger " + std::string(mode) + " " + std::to_string(kRecords) +
                                " " + std::to_string(kFirstTime) + " " + path),
                  "started");
        std::vector<int32_t> late;
        std::set<RepairStatus> seen;
        for (int i = 0; i < kRepairs; ++i) {
            const RepairReport report = RepairLogFile(path.c_str());
            seen.insert(report.status);
            EXPECT_TRUE(kHonest.count(report.status))
                << "repair " << i << ": status " << static_cast<int>(report.status) << " at "
                << static_cast<int>(report.step) << ": " << os::ErrorText(report.nError);
            if (report.status == RepairStatus::LateKept) {
                for (const int32_t t : TimesOf(ReadBytes(report.szLate), LogKind::Sample)) {
                    late.push_back(t);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(neighbour.Ask("logged"), "logged " + std::to_string(kRecords) + " failed 0");
        EXPECT_TRUE(seen.count(RepairStatus::Repaired)) << "no repair got through";

        std::vector<int32_t> expected = TimesOf(former, LogKind::Sample);
        for (int i = 0; i < kRecords; ++i) {
            expected.push_back(kFirstTime - i);
        }
        std::vector<int32_t> found = TimesOf(ReadBytes(path), LogKind::Sample);
        found.insert(found.end(), late.begin(), late.end());
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        std::vector<int32_t> lost;
        std::vector<int32_t> extra;
        std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                            std::back_inserter(lost));
        std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(lost, std::vector<int32_t>{}) << "records lost";
        EXPECT_EQ(extra, std::vector<int32_t>{}) << "records there twice, or never written";
        for (const std::string& name : dir.Names()) {
            EXPECT_TRUE(name == "w_X.dat" || name == "w_X.dat.bak" ||
                        name.rfind("w_X.dat.late", 0) == 0)
                << name;
        }
    }
}

// The folder a repair works in is held: another program cannot rename it meanwhile, so that
// every name the repair gives or takes lands in the folder the log is in.
TEST_F(RepairWindowsTest, HeldFolderCannotBeRenamedByAnotherProgram) {
    const std::string folder = dir.Path("logs");
    std::filesystem::create_directory(PathOfUtf8(folder));
    WriteBytes(folder + "/w_X.dat", former);
    os::Folder held;
    char szName[256];
    os::LinkWalk walk;
    ASSERT_TRUE(os::OpenFolderOf((folder + "/w_X.dat").c_str(), held, szName, sizeof szName, walk))
        << os::ErrorText(static_cast<int>(GetLastError()));
    EXPECT_STREQ(szName, "w_X.dat");
    EXPECT_EQ(neighbour.Ask("rename " + folder + "|" + dir.Path("moved")), "refused");
    // Files in it come and go as ever.
    EXPECT_EQ(neighbour.Ask("rename " + folder + "/w_X.dat|" + folder + "/w_X.dat.1"), "renamed");
    held.Close();
    EXPECT_EQ(neighbour.Ask("rename " + folder + "|" + dir.Path("moved")), "renamed");
}

// The names a repair works under are hidden and the log and its backup never are, at any
// call of a repair and after it: not even a log renamed from a hidden work name.
TEST_F(RepairWindowsTest, WorkNamesAreHiddenAndTheLogNever) {
    std::set<std::string> workNames;
    std::string fault;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
        for (const std::string& name : dir.Names()) {
            const bool bWork = name[0] == '.';
            if (bWork) {
                workNames.insert(name);
            }
            if (IsHidden(dir.Path(name)) != bWork && fault.empty()) {
                fault = name + " at " + os::FileOpName(op);
            }
        }
        return 0;
    });
    const RepairReport report = RepairLogFile(path.c_str());
    os::SetFileFaultHook(nullptr);
    EXPECT_EQ(report.status, RepairStatus::Repaired);
    EXPECT_EQ(fault, "");
    EXPECT_FALSE(workNames.empty());
    ExpectRepaired("after the repair");
    EXPECT_FALSE(IsHidden(path));
    EXPECT_FALSE(IsHidden(path + ".bak"));
}

}  // namespace
