// The texts of the window's message boxes: one for every way a repair and a listing end,
// with the numbers, the backup's path and the reason in words.

#include "app/OutcomeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/os/Errors.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "tests/datalog/LogFixture.h"

namespace {

// Wording checks on hand-filled reports: most tests set the fields of a RepairReport or LogOpen
// directly, pass it to RepairOutcome or ListingOutcome, and look for fragments in the returned
// text, along with the icon. That way endings that are hard to provoke on a real disk can still be
// worded. RepairStepText, ReasonText and GroupedCount, whose words and numbers appear inside those
// texts, are also checked on their own. Only the RepairWithoutLease tests run RepairLogFile on a
// file, with chosen file operations made to fail through os::SetFileFaultHook; the hook must be
// cleared after each of them.
constexpr const char* kPath = "/srv/logs/station_M.dat";

// Takes the text first and the part second so that it fits EXPECT_PRED2, which prints both values
// when the check fails; a plain EXPECT_FALSE(Has(...)) prints neither, which is why some checks
// stream the text themselves. The comparison is of exact bytes, so full-width punctuation in a
// part matters, and an empty part would match any text.
bool Has(const CString& text, const char* part) {
    return std::strstr(text.GetString(), part) != nullptr;
}

struct RepairCase {
    const char* name;
    RepairStatus status;
    // Goes into the report unchanged. For OpenFailed it alone tells the rows apart: ENOENT, EACCES
    // and EBUSY give three different reasons under one status.
    int nError;
    const char* part;  // a part of the text that tells this ending from the others
    UINT nIcon;
    // Last and with a default, so that a row whose ending has no step can leave it out.
    RepairStep step = RepairStep::None;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RepairCase; without it a failing case would be shown as raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

class RepairOutcomeTest : public ::testing::TestWithParam<RepairCase> {};

// Only the status, error and step are set; counts, backup and leftover names keep their defaults,
// so the text has to read properly without them. The path is required in every row, even that of
// the unknown status.
TEST_P(RepairOutcomeTest, NamesTheFileAndTheReason) {
    const RepairCase& c = GetParam();
    RepairReport report;
    report.status = c.status;
    report.nError = c.nError;
    report.step = c.step;
    const Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, outcome.strText, kPath);
    EXPECT_PRED2(Has, outcome.strText, c.part);
    EXPECT_EQ(outcome.nIcon, c.nIcon);
    EXPECT_FALSE(Has(outcome.strText, "%"));  // every placeholder filled
}

// A status has several rows where its words depend on more than the status. Interrupted tells what
// happened when the step is WriterKnocked or ShrankWhileRead and goes straight to its closing
// words when the step is None. Failed puts the step in 「」 before the reason: WriteNewLog with
// ENOSPC gives 「寫入新的記錄檔」這一步失敗：磁碟已滿; without a step the reason follows the path directly. EDOM has
// no words and shows as its number, 33, and a status outside the known ones shows its own, 99.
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
    {"Interrupted", RepairStatus::Interrupted, 0,
     "修復已中止：\n修復期間有程式開啟這個檔案要寫入。一切已回復原狀", MB_ICONWARNING,
     RepairStep::WriterKnocked},
    {"InterruptedByShrinking", RepairStatus::Interrupted, 0,
     "修復已中止：\n讀取期間記錄檔變短了。一切已回復原狀", MB_ICONWARNING,
     RepairStep::ShrankWhileRead},
    {"InterruptedNotTold", RepairStatus::Interrupted, 0, "一切已回復原狀", MB_ICONWARNING},
    {"ReadFailed", RepairStatus::ReadFailed, EIO, "輸入輸出錯誤", MB_ICONERROR},
    {"TooLarge", RepairStatus::TooLarge, EFBIG, "2 GiB", MB_ICONWARNING},
    {"NoMemory", RepairStatus::NoMemory, ENOMEM, "記憶體不足", MB_ICONERROR},
    {"DiskFull", RepairStatus::Failed, ENOSPC, "「寫入新的記錄檔」這一步失敗：磁碟已滿",
     MB_ICONERROR, RepairStep::WriteNewLog},
    {"WriteDenied", RepairStatus::Failed, EACCES, "「寫入新的記錄檔」這一步失敗：沒有權限",
     MB_ICONERROR, RepairStep::WriteNewLog},
    {"CrossDevice", RepairStatus::Failed, EXDEV, "「建立備份檔的連結」這一步失敗：不能跨檔案系統",
     MB_ICONERROR, RepairStep::LinkBackup},
    {"UnnamedError", RepairStatus::Failed, EDOM, "：系統錯誤 33。", MB_ICONERROR,
     RepairStep::SyncFolder},
    {"StepNotTold", RepairStatus::Failed, EIO, "無法修復 /srv/logs/station_M.dat：\n輸入輸出錯誤。",
     MB_ICONERROR},
    {"UnknownStatus", static_cast<RepairStatus>(99), 0, "結果不明（狀態 99）", MB_ICONWARNING},
};

// The name becomes the last part of the test's name, as in
// Endings/RepairOutcomeTest.NamesTheFileAndTheReason/Missing, so each row needs a unique one made
// of letters, digits or underscores, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Endings, RepairOutcomeTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The number of deleted records is not a field set here: the text derives it as 1200 - 1150 = 50.
// The 7 moved records are counted separately and do not enter that difference.
TEST(RepairOutcome, RepairedGivesTheCountsAndWhereTheFormerFileIs) {
    RepairReport report;
    report.status = RepairStatus::Repaired;
    report.nRecordsBefore = 1200;
    report.nRecordsAfter = 1150;
    report.nMoved = 7;
    report.nTrailingBytes = 5;
    // A folder other than that of kPath, so the check passes only if the text takes the backup's
    // path from the report instead of building it from the log's path.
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
    // With no trailing bytes the sentence about them has to go entirely, not say 0; the absence of
    // 位元組 below checks that.
    report.nTrailingBytes = 0;
    const Outcome unnamed = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, unnamed.strText, "/srv/logs/station_M.dat.bak");
    EXPECT_FALSE(Has(unnamed.strText, "位元組"));
}

// Two notes join one ending here: the status NotDurable brings the folder that could not be
// written, with nError as its reason, and bWritersUnchecked adds the note on other programs. The
// log is still repaired, so the text says 已修復 and the icon is a warning, not an error.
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

    // The error and the unchecked-writers flag are still set from above, so this shows that
    // RepairChangedTheLog goes by the status and not by them.
    report.status = RepairStatus::NothingToRepair;
    EXPECT_FALSE(RepairChangedTheLog(report));
}

// The endings that replaced the log all list it again; the others leave the list alone.
TEST(RepairOutcome, EveryEndingThatReplacedTheLogSaysSoAndWhatIsLeftToKnow) {
    const struct {
        const char* name;
        RepairStatus status;
        // Zero leaves out the sentence on records taken in: the first case must not contain 修復期間,
        // while 1234 gives it with the number grouped as 1,234.
        int64_t nLateRecords;
        UINT nIcon;
        std::vector<const char*> parts;
        // Words that would mislead in this ending, such as a call to repair again after late bytes
        // were already set aside in a file of their own.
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
        // The error, the late bytes and both paths are filled in for all cases, even where the
        // ending has no use for them. The plain Repaired case therefore also shows that a nonzero
        // nLateBytes alone brings no word of records written meanwhile.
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
    // Planned belongs here as well: its text says that no file was written. The status number is
    // streamed because nothing else would tell which turn of the loop failed.
    for (RepairStatus status :
         {RepairStatus::NothingToRepair, RepairStatus::Planned, RepairStatus::Failed,
          RepairStatus::Interrupted, RepairStatus::NamesTaken, RepairStatus::PathChanged}) {
        RepairReport report;
        report.status = status;
        EXPECT_FALSE(RepairChangedTheLog(report)) << static_cast<int>(status);
    }
}

// The MB are millions of bytes, and the two figures round in opposite directions: 1,500,000,001
// needed becomes 1,501 and 999,999,999 available becomes 999. With units of 1,048,576 bytes they
// would read 1,431 and 953.
TEST(RepairOutcome, TooLittleMemoryGivesTheFiguresWhenKnown) {
    RepairReport report;
    report.status = RepairStatus::NoMemory;
    report.nError = ENOMEM;
    report.nMemoryNeeded = 1'500'000'001;   // rounded up: never reads as enough
    report.nMemoryAvailable = 999'999'999;  // rounded down
    Outcome outcome = RepairOutcome(report, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONERROR);
    EXPECT_PRED2(Has, outcome.strText, "需要 1,501 MB，只有 999 MB 可用");

    // nMemoryAvailable keeps its value, so a need of zero is enough by itself to drop both
    // figures; the missing "MB" below proves that the available one is not given alone.
    report.nMemoryNeeded = 0;  // the allocation itself failed: no figures to give
    outcome = RepairOutcome(report, kPath);
    EXPECT_PRED2(Has, outcome.strText, "記憶體不足，放不下這個檔案的記錄");
    EXPECT_FALSE(Has(outcome.strText, "MB"));
}

// Whose file stands in the way is named: a login name, or the number of a user without one.
TEST(RepairOutcome, WorkNamesTakenNameTheirOwner) {
    // For this status szLeftover holds the name that is in the way, and nBlockingOwner the user it
    // belongs to. Elsewhere than on Windows the number is looked up: 0 gives root, while 3999999
    // must have no account on the machine running the test, or its login name would appear instead
    // of the number.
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
        // The joined string is a temporary, but it lives until the whole check has been evaluated,
        // so the pointer from c_str() is valid while Has reads it and while a failure message is
        // made.
        EXPECT_PRED2(Has, outcome.strText,
                     (std::string("暫存名稱 /srv/logs/.station_M.dat.new.9 屬於") + c.user +
                      "，而且沒有其他可用的暫存名稱")
                         .c_str());
        EXPECT_PRED2(Has, outcome.strText, kPath);
    }
}

// Whatever the repair's step, the window says it in its own words: no ASCII letter in the
// message but the path's, and no two steps alike.
bool HasAsciiLetter(const std::string& text) {
    // In UTF-8 each byte of a Chinese character has its high bit set, so it falls outside both
    // ranges whether char is signed or not; only real ASCII letters are found.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Erases every occurrence, since a message may name the path more than once, for instance in a
// name derived from it. The path must not be empty: find would then return 0 each time, nothing
// would be erased and the loop would not end.
std::string WithoutPath(std::string text, const std::string& path = kPath) {
    for (size_t at; (at = text.find(path)) != std::string::npos;) {
        text.erase(at, path.size());
    }
    return text;
}

TEST(RepairStepText, EveryStepHasWordsOfItsOwnInEveryEnding) {
    EXPECT_TRUE(RepairStepText(RepairStep::None).IsEmpty());
    std::set<std::string> seen;
    // Step 0 is left out and the loop stops before kRepairStepCount, so a step added together with
    // a larger count is covered here without a change to the test.
    for (int n = 1; n < kRepairStepCount; ++n) {
        const auto step = static_cast<RepairStep>(n);
        SCOPED_TRACE(n);
        const std::string words = RepairStepText(step).GetString();
        EXPECT_FALSE(words.empty());
        EXPECT_FALSE(HasAsciiLetter(words)) << words;
        // The words are set into the middle of a sentence by RepairOutcome, so a line break in
        // them would split it.
        EXPECT_EQ(words.find('\n'), std::string::npos);
        // insert reports false in its second member when the same words came up for an earlier
        // step.
        EXPECT_TRUE(seen.insert(words).second) << words;
        // Both endings quote the step, so the words must appear unaltered in each. EACCES is given
        // because its reason, 沒有權限, has no ASCII letter; with the path taken out, any letter left
        // comes from the wording itself.
        for (RepairStatus status : {RepairStatus::Failed, RepairStatus::Interrupted}) {
            RepairReport report;
            report.status = status;
            report.step = step;
            report.nError = EACCES;
            const std::string text = RepairOutcome(report, kPath).strText.GetString();
            EXPECT_NE(text.find(words), std::string::npos) << text;
            EXPECT_FALSE(HasAsciiLetter(WithoutPath(text))) << text;
        }
    }
    // The string holds one line a step, no more: a line too many would shift them all.
    EXPECT_TRUE(RepairStepText(static_cast<RepairStep>(kRepairStepCount)).IsEmpty());
    // Where a line belongs, at both ends and between.
    const struct {
        RepairStep step;
        const char* words;
    } anchors[] = {
        {RepairStep::Open, "開啟記錄檔"},
        {RepairStep::WriteNewLog, "寫入新的記錄檔"},
        {RepairStep::SyncFolder, "將目錄寫入磁碟"},
        {RepairStep::RemoveWorkName, "刪除暫存名稱"},
    };
    // Words that are all different would still pass if two steps had exchanged theirs; these fixed
    // pairs catch a shift or an exchange that touches them.
    for (const auto& a : anchors) {
        EXPECT_EQ(std::string(RepairStepText(a.step)), a.words);
    }
}

// The note that writers could not be kept out belongs to a repair that put its log in place;
// one refused, failed or put back let no writer lose anything.
TEST(RepairOutcome, WritersNoteOnlyWhereTheRepairReplacedTheLog) {
    const struct {
        RepairStatus status;
        bool bNote;
    } cases[] = {
        {RepairStatus::Repaired, true},         {RepairStatus::NotDurable, true},
        {RepairStatus::NotClean, true},         {RepairStatus::LateKept, true},
        {RepairStatus::Failed, false},          {RepairStatus::Interrupted, false},
        {RepairStatus::Stopped, false},         {RepairStatus::NotOwner, false},
        {RepairStatus::NothingToRepair, false}, {RepairStatus::ReadFailed, false},
        {RepairStatus::MountPoint, false},      {RepairStatus::NoMemory, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        RepairReport report;
        report.status = c.status;
        // The step, the error and the unchecked-writers flag are the same in all cases, so the
        // status alone can decide whether the note appears. The comparison with bNote below checks
        // its presence and its absence alike.
        report.step = RepairStep::WriteNewLog;
        report.nError = EACCES;
        report.bWritersUnchecked = true;
        EXPECT_EQ(Has(RepairOutcome(report, kPath).strText, "無法阻止其他程式"), c.bNote);
    }
}

// The same through real repairs where the file system grants no lease (its fault point): one
// refused at writing the new log, one that ran.
class RepairWithoutLease : public ::testing::Test {
protected:
    // The records are written out of time order, 180, 60, 120, so that RepairLogFile has something
    // to do; a log already in order could end as NothingToRepair and never reach the steps these
    // tests are about.
    void SetUp() override {
        Bytes log;
        for (int32_t t : {180, 60, 120}) {
            AppendSummary(log, 1700000000 + t);
        }
        WriteBytes(m_path, log);
    }
    // Runs even when an ASSERT or a skip has left the test early, so that the failing operations
    // do not carry over into later tests.
    void TearDown() override { os::SetFileFaultHook(nullptr); }

    // Has to be declared before m_path: members are initialized in the order of declaration, and
    // m_path is built from this folder.
    TempDir m_dir;
    const std::string m_path = m_dir.Path("station_M.dat");
};

TEST_F(RepairWithoutLease, ARefusedRepairSaysNothingOfWriters) {
    // The hook's return value is the error the operation is to fail with, and 0 lets it go ahead.
    // The refused lease does not end the repair; it goes on until the new log's file cannot be
    // created, which is reported as a failure of WriteNewLog with EACCES.
    os::SetFileFaultHook([](os::FileOp op, LPCSTR) {
        return op == os::FileOp::Lease ? EINVAL : op == os::FileOp::CreateTemp ? EACCES : 0;
    });
    const RepairReport report = RepairLogFile(m_path.c_str());
    ASSERT_EQ(report.status, RepairStatus::Failed);
    EXPECT_EQ(report.step, RepairStep::WriteNewLog);
    const Outcome outcome = RepairOutcome(report, m_path.c_str());
    EXPECT_PRED2(Has, outcome.strText, "「寫入新的記錄檔」這一步失敗：沒有權限");
    EXPECT_FALSE(Has(outcome.strText, "無法阻止其他程式")) << outcome.strText.GetString();
}

TEST_F(RepairWithoutLease, ARepairThatRanWarnsOfWriters) {
    // Only the lease fails, so the repair runs to its end. Here the repair itself has to set what
    // brings the note; the report is not filled in by hand as above.
    os::SetFileFaultHook(
        [](os::FileOp op, LPCSTR) { return op == os::FileOp::Lease ? EINVAL : 0; });
    const RepairReport report = RepairLogFile(m_path.c_str());
    ASSERT_EQ(report.status, RepairStatus::Repaired);
    EXPECT_PRED2(Has, RepairOutcome(report, m_path.c_str()).strText, "無法阻止其他程式");
}

// A folder the user may not write, as the user meets it: the same words, and no note.
TEST_F(RepairWithoutLease, AnUnwritableFolderNamesTheStepInWords) {
#ifndef _WIN32
    // Permission bits do not hold root back, so the repair would succeed and there would be no
    // refusal to word.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a folder without write permission";
    }
#endif
    os::SetFileFaultHook(
        [](os::FileOp op, LPCSTR) { return op == os::FileOp::Lease ? EINVAL : 0; });
    // Takes away only the write bits, for owner, group and others; the folder can still be entered
    // and its log read, so it is the writing that fails.
    std::filesystem::permissions(m_dir.Root(),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const RepairReport report = RepairLogFile(m_path.c_str());
    // Given back before any check, because a skip or a failed ASSERT leaves the test at once, and
    // the files in a folder without write permission could not be deleted afterwards.
    std::filesystem::permissions(m_dir.Root(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    if (report.status == RepairStatus::Repaired) {
        // Windows keeps a folder's read-only attribute for show: files are made in it.
        GTEST_SKIP() << "the system let the repair write into a folder without write permission";
    }
    const Outcome outcome = RepairOutcome(report, m_path.c_str());
    EXPECT_PRED2(Has, outcome.strText, "沒有權限");
    // m_path is passed in place of the default kPath: the temporary folder's own path has ASCII
    // letters, which would otherwise be counted against the message.
    EXPECT_FALSE(HasAsciiLetter(WithoutPath(outcome.strText.GetString(), m_path)))
        << outcome.strText.GetString();
    EXPECT_FALSE(Has(outcome.strText, "無法阻止其他程式"));
}

// Every reason in the window's words; one it has none for gives its number, not the
// system's words in another language.
TEST(ReasonText, SaysEveryErrorInTheWindowsLanguage) {
    const struct {
        int nError;
        const char* words;
    } cases[] = {
        {ENOENT, "檔案不存在"},
        {EACCES, "沒有權限"},
        {EXDEV, "不能跨檔案系統搬移或連結"},
        {EEXIST, "這個名稱已被佔用"},
        {ESTALE, "檔案在這期間被換掉了"},
        {ENOTSUP, "檔案系統不支援這項操作"},
        {EMLINK, "檔案的硬連結太多"},
        {ENOTEMPTY, "資料夾不是空的"},
        {EDOM, "系統錯誤 33"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(ReasonText(c.nError)), c.words) << c.nError;
    }
    // Goes through error numbers far beyond those in the table. One without words of its own gives
    // only its number in Chinese text, which passes; the system's English text for it would fail
    // here.
    for (int nError = 1; nError < 200; ++nError) {
        EXPECT_FALSE(HasAsciiLetter(ReasonText(nError).GetString())) << nError;
    }
}

// 999 and 1000 lie on either side of the first comma, and -1234 shows that the sign is not counted
// as a digit of its group. LLONG_MIN is the edge case: its positive counterpart does not fit in a
// long long, so grouping must not simply negate the number first.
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
        // With 2 the text mentions that the log has 2 names; the other cases use 1.
        uint32_t nLogNames;
        // What became of an earlier repair that was cut off: Finished adds 已完成並清除 and Undone adds
        // 已撤銷. It is independent of how the present repair ends, as the Undone case with
        // NothingToRepair shows.
        Recovery recovery;
        std::vector<const char*> parts;
    } cases[] = {
        {RepairStatus::Repaired, 2, Recovery::None, {"有 2 個名稱"}},
        {RepairStatus::Repaired, 1, Recovery::Finished, {"已修復", "已完成並清除"}},
        {RepairStatus::NothingToRepair, 1, Recovery::Undone, {"不需要修復", "已撤銷"}},
        {RepairStatus::NothingToRepair, 1, Recovery::None, {"不需要修復", "備份也沒有變動"}},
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
        // The backup an undone repair put back did change: no word that it did not.
        if (c.recovery != Recovery::None) {
            EXPECT_FALSE(Has(outcome.strText, "備份也沒有變動")) << outcome.strText.GetString();
        }
    }
}

// One LogOpen is carried through all the stages below, and a field keeps its value until it is set
// again, so the order of the stages matters; a new stage has to reset what it does not want to
// inherit.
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
    // nTrailingBytes is still 7 from the stage before, so the missing 位元組 shows that the change
    // takes the place of the note on the tail; it also raises the icon from information to
    // warning.
    result.nRecords = 12345;
    outcome = ListingOutcome(result, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONWARNING);
    EXPECT_PRED2(Has, outcome.strText, "/srv/logs/station_M.dat 在讀取期間被改動了");
    EXPECT_PRED2(Has, outcome.strText, "列出的是讀到的 12,345 筆記錄");
    EXPECT_FALSE(Has(outcome.strText, "位元組"));
    result.bChanged = false;

    // Here part of the log is listed: the text sets the 400 records read against the 1,000 in the
    // file, and the icon is an error.
    result.status = LogOpenStatus::NoMemory;
    result.nRecords = 400;
    result.nRecordsInFile = 1000;
    outcome = ListingOutcome(result, kPath);
    EXPECT_EQ(outcome.nIcon, MB_ICONERROR);
    EXPECT_PRED2(Has, outcome.strText, "只列出前 400 筆，共 1,000 筆");

    result.status = LogOpenStatus::ReadFailed;
    // The same shortage met as a read error: under ReadFailed the reason comes from nError, and no
    // count of listed records is expected.
    result.nError = ENOMEM;
    EXPECT_PRED2(Has, ListingOutcome(result, kPath).strText,
                 "無法讀取 /srv/logs/station_M.dat：\n記憶體不足");
    // A read stopped before its end is one that could not be read, should it reach a word.
    result.status = LogOpenStatus::Stopped;
    // The check ends at the line break before the reason, so it fixes only that the text says the
    // file could not be read, and not the words for ECANCELED.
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
    // The first two errors share one text, which asks the user to close the file in the other
    // program. EBUSY has to stay distinct from them, since it speaks of a program that has the
    // file open for writing.
    const struct {
        int nError;
        const char* text;
    } cases[] = {
        {EREADERHOLDS, "檔案正被另一個程式開啟；請先在那個程式中關閉它"},
        {EHELDUNSHARED, "檔案正被另一個程式開啟；請先在那個程式中關閉它"},
        {EBUSY, "檔案被鎖定：另一個程式正開著它寫入"},
    };
    for (const auto& c : cases) {
        // The whole text is compared, not a part of it. It carries no full stop: RepairOutcome
        // adds that itself when the reason ends a sentence.
        EXPECT_STREQ(ReasonText(c.nError).GetString(), c.text) << c.nError;
    }
}

}  // namespace
