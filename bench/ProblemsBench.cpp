// The window's check of a listed log (CheckLogProblems) over the table Browse read: seconds
// per run and the memory it takes beside the table, per record.
//   bench-problems LOG [RUNS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datalog/LogProblems.h"
#include "datalog/LogTable.h"

namespace {

// The resident peak so far, in KiB, after it was reset to what is resident now.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field reads like "VmHWM:   1234 kB": atol starts after the six characters of the
        // name, skips the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}
void ResetPeak() {
    // Writing 5 here makes Linux set VmHWM back to the current resident size; otherwise the peak
    // of reading the log would count too.
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-problems LOG [RUNS]\n");
        return 2;
    }
    // At least one run, even when RUNS is 0 or no number (atoi gives 0), so that the median and
    // best below have an element to read.
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const LogTable::Opened opened = LogTable::Open(argv[1]);
    if (!opened.pTable) {
        std::fprintf(stderr, "bench-problems: cannot read %s\n", argv[1]);
        return 2;
    }
    const double nRecords = opened.pTable->Count();
    std::vector<double> seconds;
    double nExtraPerRecord = 0;
    size_t nProblems = 0;
    for (int run = 0; run < nRuns; ++run) {
        ResetPeak();
        // The table is already resident, so what the peak gains over this figure is the check's.
        const long nBefore = ResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        const LogCheck check = CheckLogProblems(opened.pTable);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (check.end != CheckEnd::Done) {
            std::fprintf(stderr, "bench-problems: the check did not end\n");
            return 2;
        }
        nProblems = check.pProblems->records.size();
        // The run with the largest gain counts: 30,000 KiB over 3,072,000 records is 10 bytes a
        // record.
        nExtraPerRecord = std::max(nExtraPerRecord, (PeakKiB() - nBefore) * 1024.0 / nRecords);
    }
    // Once sorted, the first is the best and the middle one the median; of 4 runs, index 2 is the
    // slower middle one.
    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "%s: %.0f records, %zu problem records; check median %.3f s, best %.3f s; "
        "peak beside the table %.2f bytes a record\n",
        argv[1], nRecords, nProblems, seconds[seconds.size() / 2], seconds[0], nExtraPerRecord);
    return 0;
}
