#include "datalog/LogProblems.h"

#include <algorithm>
#include <new>

#include "datalog/LogRepair.h"
#include "datalog/LogTable.h"
#include "datalog/RepairPlan.h"

namespace {

// The plan looks at its callable once per this many records (RepairPlan.cpp), and a plan of
// a log out of order looks about three times per record: the progress is reckoned from it.
constexpr uint64_t kRecordsPerLook = uint64_t{1} << 20;
constexpr uint64_t kLooksPerRecord = 3;
// The share of the work the plan takes; the rest is finding the records and the gaps.
constexpr int kPlanPercent = 80;
constexpr int kRecordsPercent = 95;
constexpr uint32_t kRecordsBetweenTells = uint32_t{1} << 22;

bool Tell(const CheckProgress& onProgress, int nPercent) {
    return !onProgress || onProgress(nPercent);
}

// Which records the plan keeps, one bit a record.
class KeptSet {
public:
    KeptSet(const RepairPlan& plan, uint32_t nRecords) : m_words((nRecords + 63) / 64) {
        for (size_t k = 0; k < plan.KeptCount(); ++k) {
            const uint32_t i = plan.KeptRecord(k);
            m_words[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
    bool Has(uint32_t i) const { return (m_words[i / 64] >> (i % 64) & 1) != 0; }

private:
    std::vector<uint64_t> m_words;
};

// The counts of the plan and the gaps, as check reports them.
bool PlanCounts(const LogTable& table, LogProblems& problems, RepairPlan& plan,
                const CheckProgress& onProgress) {
    const uint64_t nRecords = table.Count();
    const uint64_t nLooksExpected =
        std::max<uint64_t>(1, nRecords * kLooksPerRecord / kRecordsPerLook);
    uint64_t nLooks = 0;
    const MayGoOnFn mayGoOn = [&] {
        ++nLooks;
        return Tell(onProgress, static_cast<int>(std::min<uint64_t>(
                                    kPlanPercent - 1, kPlanPercent * nLooks / nLooksExpected)));
    };
    RepairReport report;
    const size_t nBytes = static_cast<size_t>(nRecords) * static_cast<size_t>(table.RecordBytes());
    if (!PlanRecords(table.Kind(), nRecords > 0 ? table.Record(0) : nullptr, nBytes, report, plan,
                     mayGoOn)) {
        return false;
    }
    problems.kind = table.Kind();
    problems.nRecords = report.nRecordsBefore;
    problems.nTrailingBytes = static_cast<int64_t>(table.TrailingBytes());
    problems.nOutOfOrder = report.nOutOfOrder;
    problems.nRepeated = report.nRecordsBefore - report.nRecordsAfter;
    problems.nOffPeriod = report.nOffPeriod;
    // The plan saw whole records only; the bytes after them are the repair's to drop too.
    problems.bChanges = report.bChanges || problems.nTrailingBytes != 0;
    return true;
}

// The problem records in file order: dropped, off their period, or out of order.
bool FindRecords(const LogTable& table, const RepairPlan& plan, LogProblems& problems,
                 const CheckProgress& onProgress) {
    const uint32_t nRecords = table.Count();
    const uint32_t nPeriod = PeriodSeconds(table.Kind());
    const bool bAllKept = plan.KeptCount() == nRecords;
    const KeptSet kept = bAllKept ? KeptSet(RepairPlan(), 0) : KeptSet(plan, nRecords);
    int32_t nBefore = nRecords > 0 ? table.Time(0) : 0;
    for (uint32_t i = 0; i < nRecords; ++i) {
        const int32_t nTime = table.Time(i);
        uint8_t reasons = 0;
        if (!bAllKept && !kept.Has(i)) {
            reasons |= kProblemRepeat;
        }
        if (nPeriod != 0 && table.CalendarSeconds(i) % nPeriod != 0) {
            reasons |= kProblemOffPeriod;
        }
        if (nTime < nBefore) {
            reasons |= kProblemOutOfOrder;
        }
        nBefore = nTime;
        if (reasons != 0) {
            problems.records.push_back({i, reasons});
        }
        if ((i + 1) % kRecordsBetweenTells == 0 &&
            !Tell(onProgress,
                  kPlanPercent +
                      static_cast<int>(uint64_t{kRecordsPercent - kPlanPercent} * i / nRecords))) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint8_t LogProblems::ReasonsOf(uint32_t nRecord) const {
    const auto it = std::lower_bound(
        records.begin(), records.end(), nRecord,
        [](const ProblemRecord& problem, uint32_t n) { return problem.nRecord < n; });
    return it != records.end() && it->nRecord == nRecord ? it->reasons : 0;
}

bool LogProblems::IsOf(const LogTable* pOther) const {
    const std::shared_ptr<const LogTable> pOwn = pTable.lock();
    return pOwn != nullptr && pOwn.get() == pOther;
}

LogCheck CheckLogProblems(const std::shared_ptr<const LogTable>& pTable,
                          const CheckProgress& onProgress) {
    LogCheck check;
    if (!pTable) {
        check.end = CheckEnd::Stopped;
        return check;
    }
    const LogTable& table = *pTable;
    try {
        auto pProblems = std::make_shared<LogProblems>();
        pProblems->pTable = pTable;
        {
            // The plan's index is the check's one large need: gone before the gaps take theirs.
            RepairPlan plan;
            if (!PlanCounts(table, *pProblems, plan, onProgress) ||
                !FindRecords(table, plan, *pProblems, onProgress)) {
                check.end = CheckEnd::Stopped;
                return check;
            }
        }
        if (!Tell(onProgress, kRecordsPercent)) {
            check.end = CheckEnd::Stopped;
            return check;
        }
        pProblems->gaps = CountMissingPeriods(
            table.Kind(), table.Count() > 0 ? table.Record(0) : nullptr, table.Count());
        pProblems->records.shrink_to_fit();
        Tell(onProgress, 100);
        check.pProblems = std::move(pProblems);
    } catch (const std::bad_alloc&) {
        check.end = CheckEnd::NoMemory;
    }
    return check;
}
