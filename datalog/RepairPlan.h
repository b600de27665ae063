// The repair's work in memory: what a log's records become, and what that changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datalog/LogFormat.h"

struct RepairReport;

// The repaired contents of the nBytes at pBytes: records in time order, summary times moved
// back to the start of their period, one record per time (the earliest of its period, the
// first in the file among equal times), trailing bytes dropped. Fills the report's counts
// and bChanges. Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes,
                                 RepairReport& report);
