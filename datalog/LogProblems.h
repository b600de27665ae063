// What is wrong with a listed log: the counts that `quarnel-cli check` gives, found over the
// table the window already holds, and which records they are. Most logs have few problem
// records, so they are kept as a sorted list beside the table rather than a flag per record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "datalog/LogFormat.h"
#include "datalog/LogGaps.h"

class LogTable;

// Why a record is a problem record; a record may have several reasons.
enum ProblemReason : uint8_t {
    kProblemRepeat = 0x1,      // an earlier record holds its time (its period): a repair drops it
    kProblemOffPeriod = 0x2,   // a summary time off its period's start: a repair moves it back
    kProblemOutOfOrder = 0x4,  // its time is below the time of the record before it in the file
};

struct ProblemRecord {
    uint32_t nRecord;  // index in file order
    uint8_t reasons;   // ProblemReason bits, never 0
};

// A check's result: immutable once made, shared between the worker that made it and the
// rows that shade by it. It names the table it was made of without keeping it alive.
struct LogProblems {
    std::weak_ptr<const LogTable> pTable;
    LogKind kind = LogKind::Sample;
    int64_t nRecords = 0;
    int64_t nTrailingBytes = 0;
    int64_t nOutOfOrder = 0;  // as check: records below the time of the record before
    int64_t nRepeated = 0;    // as check: records the repair drops
    int64_t nOffPeriod = 0;   // as check: summary records off their period's start
    PeriodGaps gaps;          // missing periods; none for a sample log
    bool bChanges = false;    // a repair would change the log
    // In record order, each record once.
    std::vector<ProblemRecord> records;

    // The reasons of the record, 0 when it is none of the problem records.
    uint8_t ReasonsOf(uint32_t nRecord) const;
    // Whether the result is the one of this table.
    bool IsOf(const LogTable* pOther) const;
};

enum class CheckEnd { Done, Stopped, NoMemory };

// Told how far the check has come (0 to 100); false stops it.
using CheckProgress = std::function<bool(int nPercent)>;

struct LogCheck {
    CheckEnd end = CheckEnd::Done;
    std::shared_ptr<const LogProblems> pProblems;  // set when Done
};

// Checks the table as a repair would plan it, reading it only: may run on any thread while
// the table is shown. Needs 8 bytes a record for a moment (the repair's plan), and keeps 8
// bytes a problem record. Never throws.
LogCheck CheckLogProblems(const std::shared_ptr<const LogTable>& pTable,
                          const CheckProgress& onProgress = {});
