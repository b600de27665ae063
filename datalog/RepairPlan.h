// The repair's work in memory: what a log's records become, and what that changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "datalog/LogFormat.h"
#include "platform/os/Memory.h"

struct RepairReport;

// Asked between pieces of long work; false stops it.
using MayGoOnFn = std::function<bool()>;
// Takes one piece of the repaired contents; false stops the emission.
using PieceSink = std::function<bool(const uint8_t* pBytes, size_t nBytes)>;

// The repaired contents of a log, planned but not made: which records stay, in which order,
// with their times moved to their period's start. It holds one index entry per record and
// points at the bytes it was planned over, which must outlive it and stay unchanged.
class RepairPlan {
public:
    RepairPlan() = default;
    RepairPlan(RepairPlan&&) noexcept = default;
    RepairPlan& operator=(RepairPlan&&) noexcept = default;

    // The size of the repaired contents in bytes.
    size_t Size() const;
    // Hands the repaired contents to sink in order, in pieces of a few MiB made in a buffer
    // of its own; false when the sink stopped it.
    bool Emit(const PieceSink& sink) const;
    // The kept records, by their index in the bytes planned over, in their new order: those
    // not among them are the ones the repair drops.
    size_t KeptCount() const { return m_nKept; }
    uint32_t KeptRecord(size_t k) const {
        return static_cast<uint32_t>(reinterpret_cast<const uint64_t*>(m_index.get())[k]);
    }

private:
    friend bool PlanRecords(LogKind, const uint8_t*, size_t, RepairReport&, RepairPlan&,
                            const MayGoOnFn&);
    LogKind m_kind = LogKind::Sample;
    const uint8_t* m_pBytes = nullptr;
    os::Block m_index;  // the kept records' places in m_pBytes, in their new order
    size_t m_nKept = 0;
};

// Plans the repair of the nBytes at pBytes: records in time order, summary times moved back
// to the start of their period, one record per time (the earliest of its period, the first in
// the file among equal times), trailing bytes dropped. Fills the report's counts and
// bChanges. Needs one 8-byte index entry a record beside the bytes, and a constant. False
// when mayGoOn stopped it. Throws std::bad_alloc when memory runs out.
bool PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes, RepairReport& report,
                 RepairPlan& plan, const MayGoOnFn& mayGoOn = {});

// The memory a repair of a log of nBytes needs at most: the log, its index, and the pieces.
uint64_t RepairMemoryBytes(LogKind kind, uint64_t nBytes);
