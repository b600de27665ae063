/*
 * Checks PlanRecords and the RepairPlan it fills against a slow reference that works out period
 * starts through the calendar and orders records with std::sort. Scenarios supply record times,
 * LogOf turns them into a log with random contents, and Planned and ReferencePlan each produce
 * repaired bytes and a report from that same log. The first test requires both bytes and counters
 * to agree for each scenario, kind and seed. The second runs one large log through PlanRecords
 * with a callback, first counting its calls and then refusing at each of them in turn.
 */
#include "datalog/RepairPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "datalog/LogRepair.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The repaired contents as the plan hands them out, piece by piece.
Bytes Planned(LogKind kind, const Bytes& log, RepairReport& report) {
    RepairPlan plan;
    EXPECT_TRUE(PlanRecords(kind, log.data(), log.size(), report, plan));
    Bytes out;
    // Pieces are joined in the order they arrive, so the comparison with the reference also checks
    // the order in which Emit hands them out.
    EXPECT_TRUE(plan.Emit([&](const uint8_t* p, size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    }));
    EXPECT_EQ(out.size(), plan.Size());
    return out;
}

// The plan as it was first written, through the calendar and a comparison sort: what the
// faster plan must give, byte for byte and count for count.
Bytes ReferencePlan(LogKind kind, const Bytes& log, RepairReport& report) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    const size_t n = log.size() / nSize;
    const uint8_t* pBytes = log.data();
    report.nRecordsBefore = static_cast<int64_t>(n);
    report.nTrailingBytes = static_cast<int64_t>(log.size() % nSize);
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = pBytes + i * nSize;
        const int32_t nTime = ReadLogTime(p);
        uint32_t nStart = static_cast<uint32_t>(nTime);
        // A Sample keeps its own time as its start, so its offset is 0 and it counts as neither
        // off period nor moved.
        if (kind != LogKind::Sample) {
            SYSTEMTIME st{};
            LogTimeToCalendar(nTime, st);
            const unsigned nRemainder = PeriodRemainder(kind, st);
            // Unsigned arithmetic, so a start before INT32_MIN wraps to a large positive time, and
            // that period then sorts last.
            nStart -= nRemainder;
            report.nOffPeriod += nRemainder != 0;
        }
        // Compares the times as logged, not the period starts, and only with the record directly
        // before. Equal times are in order.
        if (i > 0 && ReadLogTime(p - nSize) > nTime) {
            ++report.nOutOfOrder;
        }
        // Flipping the top bit makes unsigned order follow signed time: -1 becomes 0x7FFFFFFF and
        // sorts before 0, which becomes 0x80000000. The index in the low half finds the record
        // again and makes each key distinct, so records of one start stay in log order although
        // std::sort is not stable.
        keys[i] = static_cast<uint64_t>(nStart ^ 0x80000000u) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());

    Bytes out;
    // Each pass takes one run of equal starts, g up to e, and writes one record for it. The record
    // nearest the start wins, and the strict comparison leaves a tie to the earlier one in the
    // log: offsets 30, 15, 15 keep the second record.
    for (size_t g = 0; g < n;) {
        const uint32_t nStart = static_cast<uint32_t>(keys[g] >> 32) ^ 0x80000000u;
        size_t best = static_cast<uint32_t>(keys[g]);
        uint32_t bestOffset = static_cast<uint32_t>(ReadLogTime(pBytes + best * nSize)) - nStart;
        size_t e = g + 1;
        for (; e < n && (keys[e] >> 32) == (keys[g] >> 32); ++e) {
            const size_t i = static_cast<uint32_t>(keys[e]);
            const uint32_t nOffset =
                static_cast<uint32_t>(ReadLogTime(pBytes + i * nSize)) - nStart;
            if (nOffset < bestOffset) {
                best = i;
                bestOffset = nOffset;
            }
        }
        const size_t nAt = out.size();
        out.insert(out.end(), pBytes + best * nSize, pBytes + (best + 1) * nSize);
        WriteLogTime(out.data() + nAt, static_cast<int32_t>(nStart));
        // Counts only kept records whose time was rewritten, whereas nOffPeriod also counts those
        // dropped from their period.
        report.nMoved += bestOffset != 0;
        g = e;
    }
    report.nRecordsAfter = static_cast<int64_t>(out.size() / nSize);
    // The sizes are compared first, so memcmp never reads past the shorter buffer. Trailing bytes
    // alone make this true, since the output holds whole records only. The empty check keeps null
    // pointers away from memcmp.
    report.bChanges = out.size() != log.size() ||
                      (!log.empty() && std::memcmp(out.data(), pBytes, log.size()) != 0);
    return out;
}

constexpr uint32_t kDay = 86400;
// The first number is a whole multiple of kDay, so this lies 28800 seconds past one.
constexpr int32_t kMidnight2019 = 1546300800 + 28800;

// Adds in 32 bits, wrapping as the log time does.
int32_t Shift(int32_t nTime, int64_t nSeconds) {
    return static_cast<int32_t>(static_cast<uint32_t>(nTime) + static_cast<uint32_t>(nSeconds));
}

// Records of the given times, every other byte drawn at random so that a wrong choice
// among records of one period shows.
Bytes LogOf(LogKind kind, const std::vector<int32_t>& times, std::mt19937& rng) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    Bytes log(times.size() * nSize);
    for (uint8_t& b : log) {
        b = static_cast<uint8_t>(rng());
    }
    // The times go in after the random fill, which would otherwise overwrite them.
    for (size_t i = 0; i < times.size(); ++i) {
        WriteLogTime(log.data() + i * nSize, times[i]);
    }
    return log;
}

uint32_t Period(LogKind kind) {
    // Indexed by the numeric value of the kind, so the entries must stay in the order of LogKind.
    static constexpr uint32_t kPeriods[] = {1, 60, 3600, kDay};
    return kPeriods[static_cast<int>(kind)];
}

struct Scenario {
    const char* name;
    std::function<std::vector<int32_t>(LogKind, std::mt19937&)> times;
};

// Times where calendar and arithmetic could part: the signed wrap in 2038, the 2106 wrap of
// log time 0, the offset of 28800 itself, and the whole 32-bit range.
const Scenario kScenarios[] = {
    {"no records", [](LogKind, std::mt19937&) { return std::vector<int32_t>{}; }},
    {"one record off its period",
     [](LogKind, std::mt19937&) { return std::vector<int32_t>{kMidnight2019 + 3601 + 61}; }},
    {"a logger's records: swapped, repeated, stamped late",
     [](LogKind kind, std::mt19937& rng) {
         std::vector<int32_t> times;
         int32_t nStart = kMidnight2019;
         for (int i = 0; i < 3000; ++i) {
             if (rng() % 200 != 0) {
                 nStart += static_cast<int32_t>(Period(kind));
             }
             // A late stamp adds at most 58 seconds, so a Minute record stays in its period, while
             // a Sample can land after its successors.
             times.push_back(nStart + (rng() % 50 == 0 ? static_cast<int32_t>(rng() % 59) : 0));
         }
         for (size_t i = 1; i < times.size(); ++i) {
             if (rng() % 100 == 0) {
                 std::swap(times[i - 1], times[i]);
             }
         }
         return times;
     }},
    {"three days around each wrap",
     [](LogKind, std::mt19937& rng) {
         static constexpr int32_t kAnchors[] = {INT32_MIN, INT32_MAX, 0, -1, 28800, 28799};
         std::vector<int32_t> times;
         for (int i = 0; i < 3000; ++i) {
             // Gives -129600 to 129599, a day and a half to either side of the anchor.
             const int64_t nDelta = static_cast<int64_t>(rng() % (3 * kDay)) - 3 * kDay / 2;
             times.push_back(Shift(kAnchors[rng() % std::size(kAnchors)], nDelta));
         }
         return times;
     }},
    {"every second of two hours across each wrap, backwards",
     [](LogKind, std::mt19937&) {
         std::vector<int32_t> times;
         for (const int32_t nAnchor : {INT32_MIN, 0, 28800}) {
             for (int64_t s = 3600; s >= -3600; --s) {
                 times.push_back(Shift(nAnchor, s));
             }
         }
         return times;
     }},
    {"the whole range",
     [](LogKind, std::mt19937& rng) {
         std::vector<int32_t> times(5000);
         for (int32_t& t : times) {
             t = static_cast<int32_t>(rng());
         }
         return times;
     }},
    {"few periods, many equal times",
     [](LogKind kind, std::mt19937& rng) {
         std::vector<int32_t> times(2000);
         for (int32_t& t : times) {
             // For Minute the offsets from midnight start at -7, 23, 53 or 83 and gain up to 2, so
             // 2000 records share three periods. For Sample only four different times come out.
             t = Shift(kMidnight2019 - 7, rng() % 4 * Period(kind) / 2 + rng() % 3);
         }
         return times;
     }},
    {"two neighbouring seconds, the later first",
     [](LogKind, std::mt19937&) {
         // For Sample these are two times, one of them repeated. For the longer kinds they are one
         // period, whose middle record already stands on the start and is kept unmoved.
         return std::vector<int32_t>{kMidnight2019 + 1, kMidnight2019, kMidnight2019 + 1};
     }},
    {"one time throughout",
     [](LogKind, std::mt19937&) { return std::vector<int32_t>(100, kMidnight2019 + 59); }},
    {"steps of 4096 seconds",  // digits that all records share
     [](LogKind, std::mt19937& rng) {
         std::vector<int32_t> times(2000);
         for (int32_t& t : times) {
             // The step is 2 to the 12th, so the low twelve bits of the times agree. The largest
             // sum stays below the signed wrap.
             t = Shift(kMidnight2019, int64_t{4096} * (rng() % 100000));
         }
         return times;
     }},
    {"in order on every period already",
     [](LogKind kind, std::mt19937&) {
         std::vector<int32_t> times;
         for (int64_t i = 0; i < 2000; ++i) {
             times.push_back(Shift(kMidnight2019, i * Period(kind)));
         }
         return times;
     }},
};

TEST(RepairPlanTest, SameAsTheCalendarAndSortPlan) {
    for (const Scenario& scenario : kScenarios) {
        for (const LogKind kind : {LogKind::Sample, LogKind::Minute, LogKind::Hour, LogKind::Day}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                std::mt19937 rng(seed);
                // The times are drawn before the filler bytes, from the same generator, so a seed
                // reproduces the whole log.
                Bytes log = LogOf(kind, scenario.times(kind, rng), rng);
                const unsigned nSize = static_cast<unsigned>(RecordSize(kind));
                // Between 1 and nSize - 1 bytes, never a whole record. Seed 1 adds none, so
                // bChanges can also come out false.
                const size_t nTrailing = seed == 1 ? 0 : 1 + rng() % (nSize - 1);
                for (size_t i = 0; i < nTrailing; ++i) {
                    log.push_back(static_cast<uint8_t>(rng()));
                }
                // ReferencePlan adds to the counters it is given, so each run needs a fresh
                // report.
                RepairReport expected;
                RepairReport actual;
                const Bytes expectedBytes = ReferencePlan(kind, log, expected);
                const Bytes actualBytes = Planned(kind, log, actual);
                const std::string where = std::string(scenario.name) + ", kind " +
                                          LogKindLetter(kind) + ", seed " + std::to_string(seed);
                EXPECT_TRUE(actualBytes == expectedBytes) << where;
                EXPECT_EQ(actual.nRecordsBefore, expected.nRecordsBefore) << where;
                EXPECT_EQ(actual.nRecordsAfter, expected.nRecordsAfter) << where;
                EXPECT_EQ(actual.nMoved, expected.nMoved) << where;
                EXPECT_EQ(actual.nOffPeriod, expected.nOffPeriod) << where;
                EXPECT_EQ(actual.nOutOfOrder, expected.nOutOfOrder) << where;
                EXPECT_EQ(actual.nTrailingBytes, expected.nTrailingBytes) << where;
                EXPECT_EQ(actual.bChanges, expected.bChanges) << where;
            }
        }
    }
}

// A stop asked for at any look of a long plan ends it there, whichever part it is in (the
// keys, the buckets, the sorts within them); without one the same plan runs to its end.
TEST(RepairPlanTest, StopsAtEveryLookOfALongPlan) {
    std::mt19937 rng(7);
    std::vector<int32_t> times(3'000'000);
    for (size_t i = 0; i < times.size(); ++i) {
        times[i] = static_cast<int32_t>(1'000'000'000 + rng() % 50'000'000);
    }
    const Bytes log = LogOf(LogKind::Sample, times, rng);
    int nLooks = 0;
    RepairReport report;
    RepairPlan plan;
    ASSERT_TRUE(PlanRecords(LogKind::Sample, log.data(), log.size(), report, plan, [&] {
        ++nLooks;
        return true;
    }));
    ASSERT_GE(nLooks, 3);  // the keys, the buckets and the sorts each looked
    // The callback returns true until look nStopAt: for 3 it answers true, true, false. The final
    // count shows that the plan got that far and did not look again after the refusal.
    for (int nStopAt = 1; nStopAt <= nLooks; ++nStopAt) {
        int nLook = 0;
        EXPECT_FALSE(PlanRecords(LogKind::Sample, log.data(), log.size(), report, plan,
                                 [&] { return ++nLook < nStopAt; }))
            << "stop at look " << nStopAt;
        EXPECT_EQ(nLook, nStopAt);
    }
}

}  // namespace
