/*
 * Holds the problem finder to two separate answers for the same bytes: the counts from the
 * repair's dry run, and record lists worked out here from the rules. A case starts as a list of
 * log times, becomes raw log bytes, and goes both into a table in memory and into a file for the
 * repair. Fixed cases cover the known edges and seeded random logs the mixtures between them.
 * Further tests cover progress and stopping, and the tie between a result and the table it was
 * made from.
 */
#include "datalog/LogProblems.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "datalog/LogRepair.h"
#include "datalog/LogTable.h"
#include "tests/datalog/LogFixture.h"

namespace {

struct Fixture {
    const char* name;
    LogKind kind;
    std::vector<int32_t> times;
    // Kept below one record's size in the cases here, so these bytes never add up to another
    // record.
    size_t nTrailing = 0;
};

Bytes BytesOf(const Fixture& f) {
    Bytes log;
    for (int32_t t : f.times) {
        if (f.kind == LogKind::Sample) {
            AppendSample(log, t);
        } else {
            AppendSummary(log, t);
        }
    }
    log.resize(log.size() + f.nTrailing, 0xAB);
    return log;
}

// What check says of the log written out, through the repair's own dry run.
RepairReport CheckOfFile(const TempDir& dir, const Fixture& f, const Bytes& log) {
    // The repair takes the kind from the letter before the first dot, so a minute log has to be
    // named check_M.dat. Fixtures of one kind share the name, each written over the one before.
    const std::string path = dir.Path(std::string("check_") + LogKindLetter(f.kind) + ".dat");
    WriteBytes(path, log);
    return RepairLogFile(path.c_str(), true, true);
}

// The problem records worked out from the rules alone: of the records of one period the
// earliest stays (the first in the file among equal times) and the others are dropped; a
// time off its period's start is moved; a time below the one before is out of order.
std::vector<ProblemRecord> ExpectedRecords(const Fixture& f) {
    // With a period of one second the remainder is 0 for any time, so a sample can be repeated or
    // out of order but never off its period.
    const uint32_t nPeriod = f.kind == LogKind::Sample ? 1 : PeriodSeconds(f.kind);
    std::map<uint32_t, size_t> kept;  // period start -> the record that stays
    // Taken in calendar seconds because midnight is not a multiple of 86400 in raw log time.
    const auto remainder = [&](size_t i) { return LogCalendarSeconds(f.times[i]) % nPeriod; };
    for (size_t i = 0; i < f.times.size(); ++i) {
        const uint32_t nStart = LogCalendarSeconds(f.times[i]) - remainder(i);
        // When the period already has an entry, emplace leaves it alone and returns it. The strict
        // comparison below then replaces it only by an earlier time, so the first of equals stays.
        // For noon+30, noon+10, noon+60, record 1 takes over from record 0 and record 2 opens a
        // new minute.
        const auto [it, bNew] = kept.emplace(nStart, i);
        if (!bNew && remainder(i) < remainder(it->second)) {
            it->second = i;
        }
    }
    std::vector<bool> stays(f.times.size());
    for (const auto& [nStart, i] : kept) {
        stays[i] = true;
    }
    std::vector<ProblemRecord> records;
    for (size_t i = 0; i < f.times.size(); ++i) {
        uint8_t reasons = 0;
        reasons |= stays[i] ? 0 : kProblemRepeat;
        reasons |= remainder(i) != 0 ? kProblemOffPeriod : 0;
        // Compared with the record just before, not with the highest time so far: of the offsets
        // 5, 1, 3, 2 only records 1 and 3 are marked, although 3 is below 5 too.
        reasons |= i > 0 && f.times[i] < f.times[i - 1] ? kProblemOutOfOrder : 0;
        if (reasons != 0) {
            records.push_back({static_cast<uint32_t>(i), reasons});
        }
    }
    return records;
}

// As text, a mismatch shows both lists readably in the test output.
std::string Spelt(const std::vector<ProblemRecord>& records) {
    std::string text;
    for (const ProblemRecord& r : records) {
        text += std::to_string(r.nRecord) + ":" + std::to_string(r.reasons) + " ";
    }
    return text;
}

// A failed ASSERT leaves only this helper, so the caller goes on to its next fixture; the trace
// names the one that failed.
void ExpectSameAsCheck(const TempDir& dir, const Fixture& f) {
    SCOPED_TRACE(f.name);
    const Bytes log = BytesOf(f);
    // An empty log may pass a null data pointer with size 0, and must still give a table.
    const auto pTable = LogTable::FromBytes(f.kind, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    const LogCheck check = CheckLogProblems(pTable);
    ASSERT_EQ(check.end, CheckEnd::Done);
    ASSERT_NE(check.pProblems, nullptr);
    const LogProblems& p = *check.pProblems;
    const RepairReport report = CheckOfFile(dir, f, log);
    ASSERT_EQ(report.status, RepairStatus::Planned);
    EXPECT_EQ(p.kind, f.kind);
    EXPECT_EQ(p.nRecords, report.nRecordsBefore);
    EXPECT_EQ(p.nTrailingBytes, report.nTrailingBytes);
    EXPECT_EQ(p.nOutOfOrder, report.nOutOfOrder);
    // A repair drops one record for each repeat, so the difference is the count: noon, noon,
    // noon+1, noon goes from 4 records to 2, which makes 2 repeats.
    EXPECT_EQ(p.nRepeated, report.nRecordsBefore - report.nRecordsAfter);
    EXPECT_EQ(p.nOffPeriod, report.nOffPeriod);
    EXPECT_EQ(p.gaps.nMissing, report.gaps.nMissing);
    EXPECT_EQ(p.gaps.nLongestFrom, report.gaps.nLongestFrom);
    EXPECT_EQ(p.gaps.nLongestTo, report.gaps.nLongestTo);
    EXPECT_EQ(p.bChanges, report.bChanges);
    EXPECT_EQ(Spelt(p.records), Spelt(ExpectedRecords(f)));
    EXPECT_TRUE(p.IsOf(pTable.get()));
    // The records' reasons are what a look-up gives, and a record of none gives none.
    for (uint32_t i = 0; i < pTable->Count(); ++i) {
        uint8_t expected = 0;
        for (const ProblemRecord& r : p.records) {
            expected = r.nRecord == i ? r.reasons : expected;
        }
        EXPECT_EQ(p.ReasonsOf(i), expected) << i;
    }
}

// A whole minute and hour, so small offsets added to it are also the seconds off a period; its
// midnight is 43200 seconds earlier.
const int32_t kNoon = LogTimeOf(2024, 3, 15, 12, 0, 0);

TEST(LogProblemsTest, CountsAndRecordsAreThoseOfCheck) {
    // In the days case the times are midnight of 15 March, midnight of 18 March (noon plus 2.5
    // days) and 9 seconds later, so the 16th and 17th are missing and the last record is both
    // repeated and off its start.
    const Fixture fixtures[] = {
        {"empty sample log", LogKind::Sample, {}},
        {"trailing bytes alone", LogKind::Minute, {}, 7},
        {"samples in order", LogKind::Sample, {kNoon, kNoon + 1, kNoon + 2}},
        {"samples in order, trailing bytes", LogKind::Sample, {kNoon, kNoon + 1}, 3},
        {"equal sample times: the later dropped",
         LogKind::Sample,
         {kNoon, kNoon, kNoon + 1, kNoon}},
        {"samples out of order", LogKind::Sample, {kNoon + 5, kNoon + 1, kNoon + 3, kNoon + 2}},
        {"minutes in order, one gap", LogKind::Minute, {kNoon, kNoon + 60, kNoon + 240}},
        {"a minute off its start", LogKind::Minute, {kNoon, kNoon + 75, kNoon + 120}},
        {"two in a minute: the earlier stays",
         LogKind::Minute,
         {kNoon + 30, kNoon + 10, kNoon + 60}},
        {"equal off times: the first stays", LogKind::Minute, {kNoon + 10, kNoon + 10}},
        {"minutes repeated and out of order",
         LogKind::Minute,
         {kNoon + 120, kNoon, kNoon + 120, kNoon + 60, kNoon, kNoon + 180},
         5},
        {"hours off and repeated",
         LogKind::Hour,
         {kNoon + 3600, kNoon + 1800, kNoon, kNoon + 7200 + 1}},
        {"days with a gap",
         LogKind::Day,
         {kNoon - 43200, kNoon + 43200 * 5, kNoon + 43200 * 5 + 9}},
        {"across log time 0 and the 2038 wrap", LogKind::Minute, {-60, 0, INT32_MAX - 59, 60}},
    };
    TempDir dir;
    for (const Fixture& f : fixtures) {
        ExpectSameAsCheck(dir, f);
    }
}

TEST(LogProblemsTest, RandomLogsOfEveryKind) {
    // A fixed seed with plain remainders gives the same logs with any standard library, which the
    // distribution classes would not promise.
    std::mt19937 rng(20241215);
    TempDir dir;
    for (LogKind kind : {LogKind::Sample, LogKind::Minute, LogKind::Hour, LogKind::Day}) {
        const int32_t nStep =
            kind == LogKind::Sample ? 1 : static_cast<int32_t>(PeriodSeconds(kind));
        for (int round = 0; round < 12; ++round) {
            Fixture f{"random", kind, {}, rng() % static_cast<unsigned>(RecordSize(kind))};
            const std::string name =
                std::string("random ") + LogKindLetter(kind) + " " + std::to_string(round);
            // The fixture keeps only the pointer, so the string has to live until the comparison
            // below is done.
            f.name = name.c_str();
            int32_t t = kNoon;
            // May be 0. At most 299 steps of at most 6 days stay within five years of 2024, well
            // short of the wrap of log time.
            const size_t n = rng() % 300;
            for (size_t i = 0; i < n; ++i) {
                switch (rng() % 8) {
                    case 0:
                        break;  // the same time again
                    case 1:
                        t -= nStep * static_cast<int32_t>(1 + rng() % 4);  // back in time
                        break;
                    case 2:
                        // Adds 1 to nStep seconds. From a period's start only the full nStep lands
                        // on a start again, and for samples it is always a plain step of 1.
                        t += static_cast<int32_t>(rng() % static_cast<unsigned>(nStep)) + 1;  // off
                        break;
                    case 3:
                        t += nStep * static_cast<int32_t>(2 + rng() % 5);  // a gap
                        break;
                    default:
                        // A minute time 15 seconds past its start gets 45 added; one already on a
                        // start gets the full 60, so time always moves on.
                        t += nStep -
                             (t - static_cast<int32_t>(kLogTimeOffset)) % nStep;  // next start
                        break;
                }
                f.times.push_back(t);
            }
            ExpectSameAsCheck(dir, f);
        }
    }
}

// The check hears of its progress up to its end, and a no stops it with nothing made.
TEST(LogProblemsTest, ProgressRunsToTheEndAndStops) {
    Bytes log;
    // Must be long enough for several progress calls, since with a single one the stopping loop
    // below would not run at all.
    const uint32_t nRecords = (uint32_t{1} << 20) + 5;
    for (uint32_t i = 0; i < nRecords; ++i) {
        AppendSample(log, kNoon + static_cast<int32_t>(nRecords - i));  // all out of order
    }
    const auto pTable = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    std::vector<int> heard;
    const LogCheck done = CheckLogProblems(pTable, [&](int nPercent) {
        heard.push_back(nPercent);
        return true;
    });
    ASSERT_EQ(done.end, CheckEnd::Done);
    EXPECT_EQ(done.pProblems->nOutOfOrder, nRecords - 1);
    EXPECT_EQ(done.pProblems->records.size(), nRecords - 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), 100);

    // Says yes nStopAt times and then no, so 0 refuses the very first call. The last call, at 100,
    // is left out of the loop.
    for (size_t nStopAt = 0; nStopAt + 1 < heard.size(); ++nStopAt) {
        size_t nCalls = 0;
        const LogCheck stopped = CheckLogProblems(pTable, [&](int) { return nCalls++ < nStopAt; });
        EXPECT_EQ(stopped.end, CheckEnd::Stopped) << nStopAt;
        EXPECT_EQ(stopped.pProblems, nullptr);
    }
    EXPECT_EQ(CheckLogProblems(nullptr).end, CheckEnd::Stopped);
}

// A result names its table only while that table lives, and never another.
TEST(LogProblemsTest, BelongsToItsTableOnly) {
    Bytes log;
    AppendSample(log, kNoon);
    auto pTable = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    // Same kind and same bytes as the first table, so only identity can tell the two apart.
    const auto pOther = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    const LogCheck check = CheckLogProblems(pTable);
    ASSERT_EQ(check.end, CheckEnd::Done);
    EXPECT_TRUE(check.pProblems->IsOf(pTable.get()));
    EXPECT_FALSE(check.pProblems->IsOf(pOther.get()));
    EXPECT_FALSE(check.pProblems->IsOf(nullptr));
    // Kept only to be compared after the table is gone. A bare address is not enough for a match,
    // as a later table could be given the same one.
    const LogTable* pGone = pTable.get();
    pTable.reset();
    EXPECT_FALSE(check.pProblems->IsOf(pGone));
}

}  // namespace
