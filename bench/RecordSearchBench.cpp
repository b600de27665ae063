// Find (Ctrl+F, F3) over a year of one-second samples (31,536,000 records) in file order,
// from the first row on: texts that are nowhere, so that every row is looked at, and texts
// of a record near the end. Prints the elapsed and the process's processor seconds of each
// search (all its threads), and the row it found.
//
//   bench-record-search [LOG] [runs]   (LOG: a sample log such as make-bench-log --samples
//                                       writes; without one, a year is made in memory)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "listview/RecordSearch.h"
#include "platform/ui/BackgroundWork.h"

namespace {

using Clock = std::chrono::steady_clock;

// One record a second from 2019, 1 % stamped a second early, one in eight with alarm bits.
std::shared_ptr<const LogTable> MakeYear() {
    constexpr size_t kRecords = 31'536'000;
    std::vector<uint8_t> bytes(kRecords * kSampleRecordSize);
    std::mt19937 rng(7);
    int32_t t = 1546300800 + static_cast<int32_t>(kLogTimeOffset);
    for (size_t i = 0; i < kRecords; ++i, ++t) {
        const int32_t nTime = rng() % 100 == 0 ? t - 1 : t;
        const auto wStatus = static_cast<uint16_t>(rng() % 8 == 0 ? 0x0203 : 0);
        const float f = 20.0f + static_cast<float>(rng() % 100000) / 1000.0f;
        EncodeSampleRecord({nTime, wStatus, f}, bytes.data() + i * kSampleRecordSize);
    }
    return LogTable::FromBytes(LogKind::Sample, bytes.data(), bytes.size());
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Search {
    std::string strText;
    int nColumn;  // -1: any
    const char* pszWhat;
};

}  // namespace

int main(int argc, char** argv) {
    std::shared_ptr<const LogTable> pTable;
    if (argc > 1) {
        LogTable::Opened opened = LogTable::Open(argv[1]);
        pTable = opened.pTable;
    } else {
        pTable = MakeYear();
    }
    if (!pTable || pTable->Count() < 1000) {
        std::fprintf(stderr, "no log of at least 1000 records\n");
        return 1;
    }
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<uint32_t> order(pTable->Count());
    std::iota(order.begin(), order.end(), 0u);

    // Texts of a record 100 rows before the end, as the list shows them.
    LogRowTexts near;
    pTable->FormatRow(pTable->Count() - 100, near);
    std::string strValue = near.szTexts[3];
    strValue.erase(0, strValue.find_first_not_of(' '));
    const Search searches[] = {
        {"/13/", -1, "absent, any column (no month 13)"},
        {"-999.25", -1, "absent, any column (no negative value)"},
        {"-999.25", 3, "absent, Last Value"},
        {"quarnel", -1, "absent, any column (letters)"},
        {near.szTexts[1], -1, "near the end, its Date time, any column"},
        {near.szTexts[1], 1, "near the end, its Date time, Date time"},
        {near.szTexts[0], 0, "near the end, its TimeT, TimeT"},
        {strValue, 3, "near the end, its Last Value, Last Value"},
    };
    std::printf("%u records of a %c log, %d runs each; medians (best)\n", pTable->Count(),
                LogKindLetter(pTable->Kind()), nRuns);
    for (const Search& search : searches) {
        std::vector<double> seconds;
        std::vector<double> processor;
        FoundRow found;
        for (int i = 0; i < nRuns; ++i) {
            WorkProgress progress;
            const Clock::time_point start = Clock::now();
            const double dCpu = ProcessCpuSeconds();
            found = FindRowWithText(*pTable, order, -1, true, search.strText.c_str(),
                                    search.nColumn, &progress);
            seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            processor.push_back(ProcessCpuSeconds() - dCpu);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(processor.begin(), processor.end());
        std::printf("%-44s \"%s\": row %d, %6.3f s (%6.3f s) elapsed, %6.3f s processor\n",
                    search.pszWhat, search.strText.c_str(), found.nRow, seconds[seconds.size() / 2],
                    seconds[0], processor[processor.size() / 2]);
    }
    return 0;
}
