// The main window's log without the window: what a Browse, Fix Data, copy and export do to
// the log chosen, the log listed and the rows shown, with the work run on the test's thread.

#include "app/LogSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/UnorderedRows.h"
#include "tests/datalog/LogFixture.h"

namespace {

using Work = LogSession::Work;

// A minute log out of order, with a time off its minute and a repeat, and its rows.
Bytes UnorderedLog() {
    Bytes log;
    AppendSummary(log, 1000000020, 0x0000, 1.0f, 1.5f, 0.5f, 1.0f);
    AppendSummary(log, 1000000000, 0x0603, 1.5f, 2.25f, -0.5f, 12345.678f);
    AppendSummary(log, 1000000020, 0x0001, 3.0f, 3.0f, 3.0f, 3.0f);
    return log;
}

// The heading line and the rows of records, each field joined by sep, each line ended by eol.
std::string Listing(const std::vector<uint32_t>& records, const char* sep, const char* eol) {
    std::string text = std::string("TimeT") + sep + "Date time" + sep + "AL Q P E" + sep +
                       "Last Value" + sep + "Max Value" + sep + "Min Value" + sep + "Avg Value" +
                       eol;
    for (const uint32_t nRecord : records) {
        const std::vector<std::string>& row = kUnorderedRows.at(nRecord);
        for (size_t c = 0; c < row.size(); ++c) {
            text += (c > 0 ? sep : "") + row[c];
        }
        text += eol;
    }
    return text;
}

class LogSessionTest : public ::testing::Test {
protected:
    // Runs the work at once, as the window runs it beside itself; a cancel is the user's
    // press of Escape as it starts.
    WorkEnd Run(Work what, const std::function<void(WorkProgress&)>& work) {
        m_ran.push_back(what);
        m_bRepairingSeen = m_bRepairingSeen || m_session.IsRepairing();
        WorkProgress progress;
        const bool bCancel = m_cancel == what;
        if (bCancel) {
            progress.Cancel();
        }
        work(progress);
        return bCancel ? m_cancelledEnd : WorkEnd::Done;
    }
    // The list: what it was last given to show, and how often.
    bool Show(std::shared_ptr<const LogTable> pTable) {
        ++m_nShown;
        m_pShown = std::move(pTable);
        return m_bRowsFit;
    }

    std::string Write(const char* name, const Bytes& log) {
        const std::string path = m_dir.Path(name);
        WriteBytes(path, log);
        return path;
    }
    // A log of three records listed, as the former listing of a case.
    std::string ListFirst() {
        const std::string path = Write("first_M.dat", UnorderedLog());
        const std::optional<LogOpen> open = m_session.Open(path.c_str());
        EXPECT_TRUE(open && open->status == LogOpenStatus::Read);
        m_nShown = 0;
        m_ran.clear();
        return path;
    }

    TempDir m_dir;
    std::vector<Work> m_ran;
    std::optional<Work> m_cancel;
    WorkEnd m_cancelledEnd = WorkEnd::Cancelled;
    bool m_bRepairingSeen = false;
    int m_nShown = 0;
    std::shared_ptr<const LogTable> m_pShown;
    bool m_bRowsFit = true;
    LogSession m_session{
        [this](Work what, const std::function<void(WorkProgress&)>& work) {
            return Run(what, work);
        },
        [this](std::shared_ptr<const LogTable> pTable) { return Show(std::move(pTable)); }};
};

TEST_F(LogSessionTest, GoodLogIsChosenListedAndShownInFileOrder) {
    Bytes log = UnorderedLog();
    log.resize(log.size() + 5, 0xAB);
    const std::string path = Write("station_M.dat", log);
    const std::optional<LogOpen> open = m_session.Open(path.c_str());
    ASSERT_TRUE(open);
    EXPECT_EQ(open->status, LogOpenStatus::Read);
    EXPECT_EQ(open->kind, LogKind::Minute);
    EXPECT_EQ(open->nRecords, 3);
    EXPECT_EQ(open->nRecordsInFile, 3);
    EXPECT_EQ(open->nTrailingBytes, 5);
    EXPECT_FALSE(open->bChanged);
    EXPECT_EQ(m_ran, std::vector<Work>{Work::Reading});
    EXPECT_EQ(std::string(m_session.ChosenPath()), path);
    EXPECT_EQ(std::string(m_session.ListedPath()), path);
    ASSERT_NE(m_session.Table(), nullptr);
    EXPECT_EQ(m_session.Table()->Count(), 3u);
    EXPECT_EQ(m_pShown, m_session.Table());
}

// Each way an open fails: what was chosen, what stays listed, and whether the rows go.
TEST_F(LogSessionTest, FailedOpenSaysWhyAndEmptiesTheRowsOnlyWhenTheFileWasLookedAt) {
    const std::string first = ListFirst();
    std::filesystem::create_directory(PathOfUtf8(m_dir.Path("folder_M.dat")));
    Write("nokind_m.dat", UnorderedLog());
    const struct {
        const char* name;
        LogOpenStatus status;
        bool bRowsGo;
    } cases[] = {
        {"nokind_m.dat", LogOpenStatus::NoKind, false},
        {"missing_M.dat", LogOpenStatus::OpenFailed, true},
        {"folder_M.dat", LogOpenStatus::OpenFailed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_session.Open(first.c_str()));
        const std::shared_ptr<const LogTable> pFirst = m_session.Table();
        m_nShown = 0;
        const std::string path = m_dir.Path(c.name);
        const std::optional<LogOpen> open = m_session.Open(path.c_str());
        ASSERT_TRUE(open);
        EXPECT_EQ(open->status, c.status);
        EXPECT_EQ(open->nError != 0, c.status == LogOpenStatus::OpenFailed);
        // Fix Data works on what was chosen; the title stays the listed log's.
        EXPECT_EQ(std::string(m_session.ChosenPath()), path);
        EXPECT_EQ(std::string(m_session.ListedPath()), first);
        EXPECT_EQ(m_nShown, c.bRowsGo ? 1 : 0);
        EXPECT_EQ(m_session.Table() == nullptr, c.bRowsGo);
        if (c.bRowsGo) {
            EXPECT_EQ(m_pShown, nullptr);
        } else {
            EXPECT_EQ(m_session.Table(), pFirst);
        }
    }
    EXPECT_EQ(m_session.Open(m_dir.Path("missing_M.dat").c_str())->nError, ENOENT);
}

TEST_F(LogSessionTest, UnreadableLogIsRefusedWithItsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no mode bits that keep the owner from reading";
#else
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads a file of mode 000";
    }
    ListFirst();
    const std::string path = Write("locked_M.dat", UnorderedLog());
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const std::optional<LogOpen> open = m_session.Open(path.c_str());
    ASSERT_TRUE(open);
    EXPECT_EQ(open->status, LogOpenStatus::OpenFailed);
    EXPECT_EQ(open->nError, EACCES);
    EXPECT_EQ(m_session.Table(), nullptr);
    EXPECT_NE(std::string(m_session.ListedPath()), path);
#endif
}

// A cancel, whether the runner ends the work as cancelled or the read itself stops on it,
// leaves everything as before the Browse: the choice, the log listed and its rows.
TEST_F(LogSessionTest, CancelledOpenLeavesTheFormerListing) {
    const std::string first = ListFirst();
    const std::shared_ptr<const LogTable> pFirst = m_session.Table();
    const std::string second = Write("second_M.dat", UnorderedLog());
    for (const WorkEnd end : {WorkEnd::Cancelled, WorkEnd::Done}) {
        SCOPED_TRACE(static_cast<int>(end));
        m_cancel = Work::Reading;
        m_cancelledEnd = end;
        EXPECT_FALSE(m_session.Open(second.c_str()));
        EXPECT_EQ(std::string(m_session.ChosenPath()), first);
        EXPECT_EQ(std::string(m_session.ListedPath()), first);
        EXPECT_EQ(m_session.Table(), pFirst);
        EXPECT_EQ(m_nShown, 0);
    }
}

// A log the list could not take is refused whole.
TEST_F(LogSessionTest, LogTheRowsCannotTakeIsRefusedWhole) {
    const std::string path = Write("station_M.dat", UnorderedLog());
    const struct {
        const char* name;
        bool bRowsFit;
        LogOpenStatus status;
    } cases[] = {
        {"the list takes it", true, LogOpenStatus::Read},
        {"the list finds no memory", false, LogOpenStatus::ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListFirst();
        m_bRowsFit = c.bRowsFit;
        const std::optional<LogOpen> open = m_session.Open(path.c_str());
        m_bRowsFit = true;
        ASSERT_TRUE(open);
        EXPECT_EQ(open->status, c.status);
        EXPECT_EQ(m_nShown, 1);
        if (c.status == LogOpenStatus::Read) {
            EXPECT_EQ(m_session.Table()->Count(), 3u);
            continue;
        }
        EXPECT_EQ(open->nError, ENOMEM);
        EXPECT_EQ(open->nRecords, 0);
        EXPECT_EQ(m_session.Table(), nullptr);
        // The file opened: it is the log listed, with no rows.
        EXPECT_EQ(std::string(m_session.ListedPath()), path);
    }
}

TEST_F(LogSessionTest, FixDataRepairsTheChosenLogAndListsItAgain) {
    const std::string path = ListFirst();
    const LogSession::Fixed fixed = m_session.FixData();
    EXPECT_EQ(fixed.report.status, RepairStatus::Repaired);
    EXPECT_EQ(fixed.report.nRecordsBefore, 3);
    EXPECT_EQ(fixed.report.nRecordsAfter, 2);
    EXPECT_EQ(ReadBytes(path + ".bak"), UnorderedLog());
    EXPECT_EQ(m_ran, (std::vector<Work>{Work::Repairing, Work::Reading}));
    EXPECT_TRUE(m_bRepairingSeen);
    EXPECT_FALSE(m_session.IsRepairing());
    ASSERT_TRUE(fixed.relisted);
    EXPECT_EQ(fixed.relisted->status, LogOpenStatus::Read);
    EXPECT_EQ(fixed.relisted->nRecords, 2);
    EXPECT_FALSE(fixed.bNoneShown);
    ASSERT_NE(m_session.Table(), nullptr);
    EXPECT_EQ(m_session.Table()->Count(), 2u);
    EXPECT_LT(m_session.Table()->Time(0), m_session.Table()->Time(1));
    EXPECT_EQ(m_pShown, m_session.Table());

    // In order now: nothing to repair, nothing read again.
    m_ran.clear();
    const std::shared_ptr<const LogTable> pRepaired = m_session.Table();
    const LogSession::Fixed again = m_session.FixData();
    EXPECT_EQ(again.report.status, RepairStatus::NothingToRepair);
    EXPECT_FALSE(again.relisted);
    EXPECT_FALSE(again.bNoneShown);
    EXPECT_EQ(m_ran, std::vector<Work>{Work::Repairing});
    EXPECT_EQ(m_session.Table(), pRepaired);
}

// The repair is done, but the user cancels the reading of its outcome: the former rows would
// mislead, so none show.
TEST_F(LogSessionTest, CancelledRelistingAfterARepairShowsNone) {
    const std::string path = ListFirst();
    m_cancel = Work::Reading;
    const LogSession::Fixed fixed = m_session.FixData();
    EXPECT_EQ(fixed.report.status, RepairStatus::Repaired);
    EXPECT_FALSE(fixed.relisted);
    EXPECT_TRUE(fixed.bNoneShown);
    EXPECT_EQ(m_session.Table(), nullptr);
    EXPECT_EQ(m_nShown, 1);
    EXPECT_EQ(m_pShown, nullptr);
    EXPECT_EQ(std::string(m_session.ChosenPath()), path);
}

// Copy and export write the heading line and the records in the order given, as the
// companion lists them: tab-separated for the clipboard, CSV for a file.
TEST_F(LogSessionTest, CopyAndExportWriteTheRecordsInTheOrderGiven) {
    ListFirst();
    const std::vector<std::vector<uint32_t>> orders = {{2, 0, 1}, {1}, {}};
    for (const std::vector<uint32_t>& records : orders) {
        SCOPED_TRACE(records.size());
        std::string strText;
        EXPECT_EQ(m_session.CopyText(records, strText), 0);
        EXPECT_EQ(strText, Listing(records, "\t", "\n"));

        const std::string csv = m_dir.Path("rows.csv");
        EXPECT_EQ(m_session.ExportRows(csv.c_str(), ListingFormat::Csv, records), 0);
        const Bytes written = ReadBytes(csv);
        EXPECT_EQ(std::string(written.begin(), written.end()), Listing(records, ",", "\r\n"));
    }
    EXPECT_EQ(m_ran, (std::vector<Work>{Work::Copying, Work::Exporting, Work::Copying,
                                        Work::Exporting, Work::Copying, Work::Exporting}));
}

TEST_F(LogSessionTest, CopyOrExportThatCannotEndSaysWhy) {
    ListFirst();
    const std::vector<uint32_t> records = {0, 1, 2};
    std::string strText;
    m_cancel = Work::Copying;
    EXPECT_EQ(m_session.CopyText(records, strText), ECANCELED);

    // A folder that is not there: nothing is written, and the reason comes back.
    const std::string csv = m_dir.Path("none/rows.csv");
    EXPECT_EQ(m_session.ExportRows(csv.c_str(), ListingFormat::Csv, records), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(PathOfUtf8(csv)));
}

}  // namespace
