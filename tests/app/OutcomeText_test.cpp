// The texts of the window's message boxes: one for every way a repair and a listing end,
// with the numbers, the backup's path and the reason in words.

#include "app/OutcomeText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/Errors.h"
#include "platform/ui/Messages.h"

namespace {

constexpr const char* kPath = "/srv/logs/station_M.dat";

bool Has(const CString& text, const char* part) {
    return std::strstr(text.GetString(), part) != nullptr;
}

struct RepairCase {
    const char* name;
    RepairStatus status;
    int nError;
    const char* part;  // a part of the text that tells this ending from the others
    UINT nIcon;
};

void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

class RepairOutcomeTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairOutcomeTest, NamesTheFileAndTheReason) {
    const RepairCase& c = GetParam();
    RepairReport report;
    report.status = c.status;
    report.nError = c.nError;
    report.pszStep = "write the new log";
    const Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, outcome.strText, kPath);
    EXPECT_PRED2(Has, outcome.strText, c.part);
    EXPECT_EQ(outcome.nIcon, c.nIcon);
    EXPECT_FALSE(Has(outcome.strText, "%"));  // every placeholder filled
}

const RepairCase kRepairCases[] = {
    {"NothingToRepair", RepairStatus::NothingToRepair, 0, "不需要修復", MB_ICONINFORMATION},
    {"Planned", RepairStatus::Planned, 0, "沒有寫入任何檔案", MB_ICONINFORMATION},
    {"NoKind", RepairStatus::NoKind, 0, "沒有記錄種類字母", MB_ICONWARNING},
    {"KindMismatch", RepairStatus::KindMismatch, 0, "不是同一種記錄種類字母", MB_ICONWARNING},
    {"BackupName", RepairStatus::BackupName, 0, "這是備份檔", MB_ICONWARNING},
    {"LinkNotLog", RepairStatus::LinkNotLog, 0, "不是同一種類的記錄檔", MB_ICONWARNING},
    {"ForeignLink", RepairStatus::ForeignLink, 0, "屬於另一個使用者", MB_ICONWARNING},
    {"NotOwner", RepairStatus::NotOwner, 0, "只有檔案的擁有者或 root", MB_ICONWARNING},
    {"BackupNotFile", RepairStatus::BackupNotFile, EISDIR, "備份檔的名稱", MB_ICONWARNING},
    {"Leftover", RepairStatus::Leftover, EPERM, "先前中斷的修復留下了", MB_ICONWARNING},
    {"MountPoint", RepairStatus::MountPoint, EBUSY, "掛載點", MB_ICONWARNING},
    {"Stopped", RepairStatus::Stopped, EINTR, "應要求而停止", MB_ICONWARNING},
    {"NameTooLong", RepairStatus::NameTooLong, 0, "路徑太長", MB_ICONWARNING},
    {"BackupNameTooLong", RepairStatus::BackupNameTooLong, ENAMETOOLONG, "備份檔的名稱會太長",
     MB_ICONWARNING},
    {"PathChanged", RepairStatus::PathChanged, ESTALE, "請再試一次", MB_ICONWARNING},
    {"Missing", RepairStatus::OpenFailed, ENOENT, "檔案不存在", MB_ICONWARNING},
    {"Denied", RepairStatus::OpenFailed, EACCES, "沒有權限", MB_ICONWARNING},
    {"Locked", RepairStatus::OpenFailed, EBUSY, "被鎖定", MB_ICONWARNING},
    {"WriterOpen", RepairStatus::WriterOpen, 0, "另一個程式正開著這個檔案寫入", MB_ICONWARNING},
    {"Busy", RepairStatus::Busy, 0, "另一次修復正在進行", MB_ICONWARNING},
    {"Interrupted", RepairStatus::Interrupted, 0, "一切已回復原狀", MB_ICONWARNING},
    {"ReadFailed", RepairStatus::ReadFailed, EIO, "輸入輸出錯誤", MB_ICONERROR},
    {"TooLarge", RepairStatus::TooLarge, EFBIG, "2 GiB", MB_ICONWARNING},
    {"NoMemory", RepairStatus::NoMemory, ENOMEM, "記憶體不足", MB_ICONERROR},
    {"DiskFull", RepairStatus::Failed, ENOSPC, "「write the new log」這一步失敗：磁碟已滿",
     MB_ICONERROR},
    {"UnnamedError", RepairStatus::Failed, EXDEV, "錯誤 18", MB_ICONERROR},
    {"UnknownStatus", static_cast<RepairStatus>(99), 0, "結果不明（狀態 99）", MB_ICONWARNING},
};

INSTANTIATE_TEST_SUITE_P(Endings, RepairOutcomeTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepairOutcome, RepairedGivesTheCountsAndWhereTheFormerFileIs) {
    RepairReport report;
    report.status = RepairStatus::Repaired;
    report.nRecordsBefore = 1200;
    report.nRecordsAfter = 1150;
    report.nMoved = 7;
    report.nTrailingBytes = 5;
    std::strcpy(report.szBackup, "/srv/real/station_M.dat.bak");
    const Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONINFORMATION);
    EXPECT_PRED2(Has, outcome.strText, "修復前 1,200 筆記錄，修復後 1,150 筆");
    EXPECT_PRED2(Has, outcome.strText, "刪除時間重複的記錄 50 筆");
    EXPECT_PRED2(Has, outcome.strText, "時間移到週期開頭的記錄 7 筆");
    EXPECT_PRED2(Has, outcome.strText, "/srv/real/station_M.dat.bak");
    EXPECT_PRED2(Has, outcome.strText, "5 個位元組");
    EXPECT_TRUE(RepairChangedTheLog(report));

    // Without a named backup, the log's own name with ".bak".
    report.szBackup[0] = '\0';
    report.nTrailingBytes = 0;
    const Outcome unnamed = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, unnamed.strText, "/srv/logs/station_M.dat.bak");
    EXPECT_FALSE(Has(unnamed.strText, "位元組"));
}

TEST(RepairOutcome, WarningsAddToTheirEnding) {
    RepairReport report;
    report.status = RepairStatus::NotDurable;
    report.nError = EIO;
    report.bWritersUnchecked = true;
    const Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONWARNING);
    EXPECT_PRED2(Has, outcome.strText, "已修復");
    EXPECT_PRED2(Has, outcome.strText, "目錄無法寫入磁碟（輸入輸出錯誤）");
    EXPECT_PRED2(Has, outcome.strText, "無法阻止其他程式");
    EXPECT_TRUE(RepairChangedTheLog(report));

    report.status = RepairStatus::NothingToRepair;
    EXPECT_FALSE(RepairChangedTheLog(report));
}

// The endings that replaced the log all list it again; the others leave the list alone.
TEST(RepairOutcome, EveryEndingThatReplacedTheLogSaysSoAndWhatIsLeftToKnow) {
    const struct {
        const char* name;
        RepairStatus status;
        int64_t nLateRecords;
        UINT nIcon;
        std::vector<const char*> parts;
        std::vector<const char*> absent;
    } cases[] = {
        {"repaired", RepairStatus::Repaired, 0, MB_ICONINFORMATION, {"已修復"}, {"修復期間"}},
        {"records written meanwhile taken in",
         RepairStatus::Repaired,
         1234,
         MB_ICONINFORMATION,
         {"已修復", "修復期間寫入原來記錄檔的 1,234 筆記錄已併入"},
         {"注意"}},
        {"a work name left",
         RepairStatus::NotClean,
         0,
         MB_ICONWARNING,
         {"已修復", "暫存名稱 /srv/logs/.station_M.dat.new 無法刪除（沒有權限）",
          "下一次修復會把它刪除"},
         {}},
        {"late bytes kept",
         RepairStatus::LateKept,
         2,
         MB_ICONWARNING,
         {"已修復", "2 筆記錄已併入", "其中 1,017 個位元組無法併入",
          "保存在：\n/srv/logs/station_M.dat.late"},
         {"再修復", "再次修復"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepairReport report;
        report.status = c.status;
        report.nError = EACCES;
        report.nLateRecords = c.nLateRecords;
        report.nLateBytes = 1017;
        std::strcpy(report.szLeftover, "/srv/logs/.station_M.dat.new");
        std::strcpy(report.szLate, "/srv/logs/station_M.dat.late");
        const Outcome outcome = RepairOutcome(report, kPath);
        EXPECT_EQ(outcome.nIcon, c.nIcon);
        for (const char* part : c.parts) {
            EXPECT_PRED2(Has, outcome.strText, part);
        }
        for (const char* part : c.absent) {
            EXPECT_FALSE(Has(outcome.strText, part)) << part;
        }
        EXPECT_FALSE(Has(outcome.strText, "%"));
        EXPECT_TRUE(RepairChangedTheLog(report));
    }
    for (RepairStatus status :
         {RepairStatus::NothingToRepair, RepairStatus::Planned, RepairStatus::Failed,
          RepairStatus::Interrupted, RepairStatus::NamesTaken, RepairStatus::PathChanged}) {
        RepairReport report;
        report.status = status;
        EXPECT_FALSE(RepairChangedTheLog(report)) << static_cast<int>(status);
    }
}

TEST(RepairOutcome, TooLittleMemoryGivesTheFiguresWhenKnown) {
    RepairReport report;
    report.status = RepairStatus::NoMemory;
    report.nError = ENOMEM;
    report.nMemoryNeeded = 1'500'000'001;   // rounded up: never reads as enough
    report.nMemoryAvailable = 999'999'999;  // rounded down
    Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONERROR);
    EXPECT_PRED2(Has, outcome.strText, "需要 1,501 MB，只有 999 MB 可用");

    report.nMemoryNeeded = 0;  // the allocation itself failed: no figures to give
    outcome = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, outcome.strText, "記憶體不足，放不下這個檔案的記錄");
    EXPECT_FALSE(Has(outcome.strText, "MB"));
}

// Whose file stands in the way is named: a login name, or the number of a user without one.
TEST(RepairOutcome, WorkNamesTakenNameTheirOwner) {
    RepairReport report;
    report.status = RepairStatus::NamesTaken;
    std::strcpy(report.szLeftover, "/srv/logs/.station_M.dat.new.9");
    const struct {
        uint32_t nOwner;
        const char* user;
    } cases[] = {
#ifdef _WIN32
        {0, "另一個使用者"},
        {3999999, "另一個使用者"},
#else
        {0, "使用者 root"},
        {3999999, "使用者 3999999"},
#endif
    };
    for (const auto& c : cases) {
        report.nBlockingOwner = c.nOwner;
        const Outcome outcome = RepairOutcome(report, kPath);
        EXPECT_EQ(outcome.nIcon, MB_ICONWARNING);
        EXPECT_PRED2(Has, outcome.strText,
                     (std::string("暫存名稱 /srv/logs/.station_M.dat.new.9 屬於") + c.user +
                      "，而且沒有其他可用的暫存名稱")
                         .c_str());
        EXPECT_PRED2(Has, outcome.strText, kPath);
    }
}

TEST(GroupedCount, GroupsThousands) {
    const struct {
        long long nCount;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {1000000, "1,000,000"},
                 {31536000, "31,536,000"},
                 {-1234, "-1,234"},
                 {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(GroupedCount(c.nCount)), c.text);
    }
}

TEST(RepairOutcome, NotesTellOfOtherNamesAndAnInterruptedRepair) {
    const struct {
        RepairStatus status;
        uint32_t nLogNames;
        Recovery recovery;
        std::vector<const char*> parts;
    } cases[] = {
        {RepairStatus::Repaired, 2, Recovery::None, {"有 2 個名稱"}},
        {RepairStatus::Repaired, 1, Recovery::Finished, {"已修復", "已完成並清除"}},
        {RepairStatus::NothingToRepair, 1, Recovery::Undone, {"不需要修復", "已撤銷"}},
    };
    for (const auto& c : cases) {
        RepairReport report;
        report.status = c.status;
        report.nLogNames = c.nLogNames;
        report.recovery = c.recovery;
        report.nLeftovers = 2;
        const Outcome outcome = RepairOutcome(report, kPath);
        for (const char* part : c.parts) {
            EXPECT_PRED2(Has, outcome.strText, part);
        }
        EXPECT_FALSE(Has(outcome.strText, "%"));
    }
}

TEST(ListingOutcome, SaysNothingForAWholeLogAndWhyForTheRest) {
    LogOpen result;
    result.status = LogOpenStatus::Read;
    result.nRecords = 10;
    EXPECT_TRUE(ListingOutcome(result, kPath).strText.IsEmpty());

    result.nTrailingBytes = 7;
    Outcome outcome = ListingOutcome(result, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONINFORMATION);
    EXPECT_PRED2(Has, outcome.strText, "列出 10 筆記錄；檔尾有 7 個位元組");

    // A log that changed while it was read: that is the news, not the tail it was cut to.
    result.bChanged = true;
    result.nRecords = 12345;
    outcome = ListingOutcome(result, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONWARNING);
    EXPECT_PRED2(Has, outcome.strText, "/srv/logs/station_M.dat 在讀取期間被改動了");
    EXPECT_PRED2(Has, outcome.strText, "列出的是讀到的 12,345 筆記錄");
    EXPECT_FALSE(Has(outcome.strText, "位元組"));
    result.bChanged = false;

    result.status = LogOpenStatus::NoMemory;
    result.nRecords = 400;
    result.nRecordsInFile = 1000;
    outcome = ListingOutcome(result, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONERROR);
    EXPECT_PRED2(Has, outcome.strText, "只列出前 400 筆，共 1,000 筆");

    result.status = LogOpenStatus::ReadFailed;
    result.nError = ENOMEM;
    EXPECT_PRED2(Has, ListingOutcome(result, kPath).strText,
                 "無法讀取 /srv/logs/station_M.dat：\n記憶體不足");
    // A read stopped before its end is one that could not be read, should it reach a word.
    result.status = LogOpenStatus::Stopped;
    result.nError = ECANCELED;
    EXPECT_PRED2(Has, ListingOutcome(result, kPath).strText,
                 "無法讀取 /srv/logs/station_M.dat：\n");

    result.status = LogOpenStatus::OpenFailed;
    result.nError = ENODEV;
    EXPECT_PRED2(Has, ListingOutcome(result, kPath).strText, "這不是一般檔案");
}

// A program that keeps a file from being replaced (on Windows, a spreadsheet holding an
// earlier export) is named in the window's words, whichever way it holds the file.
TEST(ReasonText, FileHeldByAnotherProgramIsSaidSo) {
    const struct {
        int nError;
        const char* text;
    } cases[] = {
        {EREADERHOLDS, "檔案正被另一個程式開啟；請先在那個程式中關閉它"},
        {EHELDUNSHARED, "檔案正被另一個程式開啟；請先在那個程式中關閉它"},
        {EBUSY, "檔案被鎖定：另一個程式正開著它寫入"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ReasonText(c.nError).GetString(), c.text) << c.nError;
    }
}

}  // namespace
