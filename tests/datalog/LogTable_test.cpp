/*
 * Holds LogTable, which gives a log's records by number, against ListLogRecords, which sends the
 * same file's rows to a sink. The file tests write logs into a temporary folder, open each one
 * through both readers and compare rows, counts, statuses and errors. The remaining tests build
 * tables straight from bytes and check decoded fields, copying and calendar seconds. Expected row
 * texts come from the listing and not from literals, so a new text format needs no edit here as
 * long as both readers follow it.
 */
#include "datalog/LogTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LogFixture.h"
#include "datalog/LogListing.h"
#include "platform/os/Memory.h"
#include "platform/os/Time.h"

namespace {

using Row = std::vector<std::string>;

// Collects what the listing adds, to hold the table's answers against.
class RowCollector final : public LogRowSink {
public:
    void Begin() override { rows.clear(); }
    void AddRow(const char* const* ppszTexts) override {
        // Builds one string per column from the pointers, so the row no longer depends on the
        // caller's buffers. Each pointer must lead to a terminated string.
        rows.emplace_back(ppszTexts, ppszTexts + kLogColumnCount);
    }
    std::vector<Row> rows;
};

// Gives the rows in the shape RowCollector stores, so that the two vectors compare with a plain
// ==.
std::vector<Row> TableRows(const LogTable& table) {
    std::vector<Row> rows;
    // The same object is refilled for each row, so its texts must be copied into strings before
    // the next FormatRow.
    LogRowTexts texts;
    for (uint32_t i = 0; i < table.Count(); ++i) {
        table.FormatRow(i, texts);
        rows.emplace_back(texts.pszTexts, texts.pszTexts + kLogColumnCount);
    }
    return rows;
}

// Times that make marks and wraps: repeats (last record included), period edges, the
// offset, both ends of the int32 range, and times below the offset, which wrap to 2106.
const int32_t kNastyTimes[] = {0,
                               1,
                               28799,
                               28800,
                               28801,
                               28860,
                               32400,
                               115200,
                               LogTimeOf(2024, 2, 29, 23, 59, 59),
                               LogTimeOf(2024, 3, 1, 0, 0, 0),
                               INT32_MAX,
                               INT32_MIN,
                               INT32_MIN + 28800,
                               -1,
                               -86400};

// The same kind, seed and count give the same bytes everywhere: the standard fixes mt19937's
// output, and the plain % avoids library distributions, which may differ.
Bytes NastyLog(LogKind kind, uint32_t seed, int nRecords) {
    std::mt19937 rng(seed);
    Bytes log;
    int32_t previous = 0;
    for (int i = 0; i < nRecords; ++i) {
        int32_t t = kNastyTimes[rng() % std::size(kNastyTimes)];
        // A third of the records repeat the time before them (0 for the first), two ninths take a
        // random 32-bit time and four ninths keep the listed one. The second draw happens only
        // when the first misses, so one more draw anywhere shifts the rest of the log.
        if (rng() % 3 == 0) {
            t = previous;  // a repeat makes the sample mark
        } else if (rng() % 3 == 0) {
            t = static_cast<int32_t>(rng());
        }
        previous = t;
        const auto status = static_cast<uint16_t>(rng());
        // Random bits also give NaNs and infinities. Rows can still be compared, because they are
        // compared as texts.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (kind == LogKind::Sample) {
            AppendSample(log, t, status, f);
        } else {
            // All four values come from a single draw, so both kinds use up the generator alike.
            AppendSummary(log, t, status, f, -f, f * 0.5f, 1.005f);
        }
    }
    // With a single record, going back two record sizes would leave the buffer. Only the first
    // four bytes, the time, are copied; status and value stay the last record's own.
    if (kind == LogKind::Sample && nRecords >= 2) {
        // The last two records repeat: the next-to-last is marked, the last never is.
        std::copy_n(log.end() - 2 * kSampleRecordSize, 4, log.end() - kSampleRecordSize);
    }
    return log;
}

class LogTableTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.Path(name);
        WriteBytes(path, bytes);
        return path;
    }
    // The test framework builds a new fixture for each test, so no file is carried from one test
    // to another.
    TempDir dir;
};

// The table reads a file exactly as the listing does: the same records, the same texts.
TEST_F(LogTableTest, RowsAreTheListingsRows) {
    // The name alone tells Open the kind, so name and kind must agree. Each trailing count must
    // stay below its kind's record size, or the surplus would count as a record.
    const struct {
        const char* name;
        LogKind kind;
        int nTrailing;
    } cases[] = {
        {"a_X.dat", LogKind::Sample, 0}, {"a_X.dat", LogKind::Sample, 7},
        {"b.M.dat", LogKind::Minute, 0}, {"c_H.dat", LogKind::Hour, 21},
        {"d_D.dat", LogKind::Day, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes log = NastyLog(c.kind, 17, 300);
        log.resize(log.size() + c.nTrailing, 0xAB);
        const std::string path = Write(c.name, log);
        RowCollector listing;
        const LogOpen listed = ListLogRecords(path.c_str(), listing);
        ASSERT_EQ(listed.status, LogOpenStatus::Read);

        const LogTable::Opened opened = LogTable::Open(path.c_str());
        ASSERT_EQ(opened.status, LogOpenStatus::Read);
        ASSERT_NE(opened.pTable, nullptr);
        const LogTable& table = *opened.pTable;
        EXPECT_EQ(table.Kind(), c.kind);
        EXPECT_EQ(table.Count(), static_cast<uint32_t>(listed.nRecordsInFile));
        EXPECT_EQ(table.TrailingBytes(), static_cast<size_t>(listed.nTrailingBytes));
        EXPECT_EQ(TableRows(table), listing.rows);
        // The open's own outcome tells what the table holds.
        EXPECT_EQ(opened.kind, c.kind);
        EXPECT_EQ(opened.nRecords, listed.nRecords);
        EXPECT_EQ(opened.nRecordsInFile, listed.nRecordsInFile);
        EXPECT_EQ(opened.nTrailingBytes, c.nTrailing);
        EXPECT_FALSE(opened.bChanged);
    }
}

// A window shows a table for as long as the user likes: the memory its read claimed is let
// go once the bytes are in, or a repair on another thread would wait for the window.
TEST_F(LogTableTest, TableHoldsNoClaim) {
    Bytes log;
    AppendSummary(log, 28860);
    // The path is a temporary that lives until the end of this statement, long enough for Open.
    // The table itself stays alive in opened while the thread below makes its claim.
    const LogTable::Opened opened = LogTable::Open(Write("held_M.dat", log).c_str());
    ASSERT_EQ(opened.status, LogOpenStatus::Read);
    // Starts at a failing value, so the check passes only when the thread's claim sets Held.
    os::MemoryClaim::Outcome outcome = os::MemoryClaim::Outcome::GaveUp;
    std::thread([&] {
        os::MemoryClaim all;  // all there is, beside nobody else's claim or not at all
        // Asks for 1048576 where the first callback reports just 1048576, so nothing is left over
        // for a claim still held elsewhere.
        outcome = all.Claim(
            1 << 20, [] { return uint64_t{1} << 20; }, [] { return false; });
    }).join();
    EXPECT_EQ(outcome, os::MemoryClaim::Outcome::Held);
}

// Refusals and failures come back as the listing's do, with the same error.
TEST_F(LogTableTest, WaysOutAgreeWithTheListing) {
    Bytes log;
    AppendSummary(log, 28860);
    Write("good_M.dat", log);
    std::filesystem::create_directory(dir.Path("folder_M.dat"));
    Write("locked_X.dat", log);
    // Must stay in scope through the loop, since the locked case relies on it.
    WriterLock writer(dir.Path("locked_X.dat"));
    ASSERT_TRUE(writer.Locked());
    // "nodot" is never written and still gives NoKind, not OpenFailed: the name is judged before a
    // missing file matters.
    const struct {
        const char* name;
        LogOpenStatus status;
    } cases[] = {
        {"good_M.dat", LogOpenStatus::Read},          {"good_m.dat", LogOpenStatus::NoKind},
        {"missing_M.dat", LogOpenStatus::OpenFailed}, {"folder_M.dat", LogOpenStatus::OpenFailed},
        {"locked_X.dat", LogOpenStatus::OpenFailed},  {"nodot", LogOpenStatus::NoKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path(c.name);
        RowCollector listing;
        const LogOpen listed = ListLogRecords(path.c_str(), listing);
        const LogTable::Opened opened = LogTable::Open(path.c_str());
        EXPECT_EQ(listed.status, c.status);
        EXPECT_EQ(opened.status, c.status);
        // Compared with the listing's error and not with a number, which may differ between
        // systems.
        EXPECT_EQ(opened.nError, listed.nError);
        EXPECT_EQ(opened.pTable != nullptr, c.status == LogOpenStatus::Read);
    }
    EXPECT_EQ(LogTable::Open(nullptr).status, LogOpenStatus::NoKind);
}

TEST(LogTableFieldsTest, FieldsAreTheDecodedRecords) {
    Bytes summary;
    // The values go in as last, max, min, average, the order the checks below read them back. The
    // status has two different bytes, so a swapped pair would read 0x07FE.
    AppendSummary(summary, -5, 0xFE07, 1.5f, INFINITY, -0.0f, NAN);
    AppendSummary(summary, INT32_MAX, 0x0001, -2.0f, 3.0f, 4.0f, 5.0f);
    const auto pTable = LogTable::FromBytes(LogKind::Hour, summary.data(), summary.size());
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->Count(), 2u);
    EXPECT_EQ(pTable->ValueCount(), 4);
    EXPECT_EQ(pTable->Time(0), -5);
    EXPECT_EQ(pTable->Status(0), 0xFE07);
    EXPECT_EQ(pTable->Value(0, LogValue::Last), 1.5f);
    EXPECT_EQ(pTable->Value(0, LogValue::Max), INFINITY);
    // -0.0f equals 0.0f, so only the sign bit tells them apart; likewise a NaN equals nothing,
    // itself included, and needs isnan.
    EXPECT_TRUE(std::signbit(pTable->Value(0, LogValue::Min)));
    EXPECT_TRUE(std::isnan(pTable->Value(0, LogValue::Avg)));
    EXPECT_EQ(pTable->Time(1), INT32_MAX);
    EXPECT_EQ(pTable->Value(1, LogValue::Avg), 5.0f);
    // Records lie back to back, without padding between them.
    EXPECT_EQ(pTable->Record(1), pTable->Record(0) + kSummaryRecordSize);

    Bytes sample;
    AppendSample(sample, 7, 0x0203, -9.25f);
    // One byte past the record is too little for another: it counts as trailing and leaves Count
    // at 1.
    sample.push_back(1);
    const auto pSample = LogTable::FromBytes(LogKind::Sample, sample.data(), sample.size());
    ASSERT_NE(pSample, nullptr);
    EXPECT_EQ(pSample->Count(), 1u);
    EXPECT_EQ(pSample->TrailingBytes(), 1u);
    EXPECT_EQ(pSample->ValueCount(), 1);
    EXPECT_EQ(pSample->Status(0), 0x0203);
    EXPECT_EQ(pSample->Value(0, LogValue::Last), -9.25f);
}

// The table keeps its own copy: the caller's bytes may change or go.
TEST(LogTableFieldsTest, FromBytesCopies) {
    Bytes log;
    AppendSample(log, 100);
    const auto pTable = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    // The size is unchanged, so the bytes are overwritten in place: a table that had kept the
    // pointer would read time -1 instead of 100.
    log.assign(log.size(), 0xFF);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->Time(0), 100);

    // No bytes at all is a valid log: a table with no records, not a null pointer.
    const auto pEmpty = LogTable::FromBytes(LogKind::Day, nullptr, 0);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->Count(), 0u);
}

// Calendar seconds are the seconds the listing's calendar conversion counts from 1970.
TEST(LogTableFieldsTest, CalendarSecondsFollowTheTimeBase) {
    Bytes log;
    for (int32_t t : kNastyTimes) {
        AppendSample(log, t);
    }
    const auto pTable = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    for (uint32_t i = 0; i < pTable->Count(); ++i) {
        SYSTEMTIME st{};
        LogTimeToCalendar(pTable->Time(i), st);
        // First the start of 1970 as input, then overwritten with the date the system works out.
        SYSTEMTIME expected{};
        expected.wYear = 1970;
        expected.wMonth = 1;
        expected.wDay = 1;
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&expected, &ft));
        // FILETIME counts 100-nanosecond ticks, 10'000'000 to the second: 86400 calendar seconds
        // add 864'000'000'000 ticks and give 2 January 1970. The sum needs 64 bits.
        const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) +
                               uint64_t{pTable->CalendarSeconds(i)} * 10'000'000;
        // The low half comes first in FILETIME; the cast drops the upper 32 bits.
        const FILETIME at{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        ASSERT_TRUE(FileTimeToSystemTime(&at, &expected));
        EXPECT_EQ(st.wYear, expected.wYear) << pTable->Time(i);
        EXPECT_EQ(st.wMonth, expected.wMonth) << pTable->Time(i);
        EXPECT_EQ(st.wDay, expected.wDay) << pTable->Time(i);
        // Folds the time of day into one number, 23:59:59 being 86399, so a single check covers
        // all three fields.
        EXPECT_EQ(st.wHour * 3600 + st.wMinute * 60 + st.wSecond,
                  expected.wHour * 3600 + expected.wMinute * 60 + expected.wSecond)
            << pTable->Time(i);
    }
}

}  // namespace
