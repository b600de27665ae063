// A click's sort of a log's record indices by record keys: a year of one-second samples
// (31,536,000 records) by default, each column ascending then descending, every click
// sorting the order the one before left. Prints elapsed and thread processor seconds per
// click and what the sorts added to the peak resident size, per record. The first click also pays
// for the first touch of its scratch pages.
//
//   bench-record-order [records] [M]   (M: a minute log instead of samples; the locale is
//                                       en_US.UTF-8 when generated, else the user's)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "listview/RecordOrder.h"

namespace {

using Clock = std::chrono::steady_clock;

long StatusKiB(const char* pszField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(pszField, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(pszField));
        }
    }
    return 0;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// What a logger leaves: one record a period from 2019, 1 % stamped a second early (a
// repeat, the sample mark), one in eight with alarm bits, values with two decimals and more.
std::vector<uint8_t> MakeLog(LogKind kind, size_t nRecords) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    const int32_t nStep = kind == LogKind::Sample ? 1 : static_cast<int32_t>(PeriodSeconds(kind));
    std::vector<uint8_t> bytes(nRecords * nSize);
    std::mt19937 rng(7);
    int32_t t = 1546300800 + static_cast<int32_t>(kLogTimeOffset);
    for (size_t i = 0; i < nRecords; ++i, t += nStep) {
        const int32_t nTime = rng() % 100 == 0 ? t - 1 : t;
        const auto wStatus = static_cast<uint16_t>(rng() % 8 == 0 ? 0x0203 : 0);
        const float f = 20.0f + static_cast<float>(rng() % 100000) / 1000.0f;
        if (kind == LogKind::Sample) {
            EncodeSampleRecord({nTime, wStatus, f}, bytes.data() + i * nSize);
        } else {
            EncodeSummaryRecord({nTime, wStatus, f, f + 1.5f, f - 1.5f, f},
                                bytes.data() + i * nSize);
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr) {
        std::setlocale(LC_ALL, "");
    }
    const size_t nRecords = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 31'536'000;
    const LogKind kind = argc > 2 && argv[2][0] == 'M' ? LogKind::Minute : LogKind::Sample;
    std::shared_ptr<const LogTable> pTable;
    {
        const std::vector<uint8_t> bytes = MakeLog(kind, nRecords);
        pTable = LogTable::FromBytes(kind, bytes.data(), bytes.size());
    }
    if (!pTable) {
        std::fprintf(stderr, "no memory for the log\n");
        return 1;
    }
    std::vector<uint32_t> order(pTable->Count());
    std::iota(order.begin(), order.end(), 0u);
    // The peak resident size starts over here, so that the sorts' scratch is what it gains.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long nBeforeKiB = StatusKiB("VmRSS:");
    std::printf("%zu records of a %c log, locale %s\n", order.size(), LogKindLetter(kind),
                std::setlocale(LC_ALL, nullptr));
    for (int nColumn = 0; nColumn < kLogColumnCount; ++nColumn) {
        for (bool bAscending : {true, false}) {
            const Clock::time_point start = Clock::now();
            const double dCpu = ThreadCpuSeconds();
            if (!SortRecordOrder(*pTable, nColumn, bAscending, order)) {
                std::fprintf(stderr, "no memory for the sort\n");
                return 1;
            }
            const double dElapsed = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("column %d %-10s %6.2f s elapsed %6.2f s processor\n", nColumn,
                        bAscending ? "ascending" : "descending", dElapsed,
                        ThreadCpuSeconds() - dCpu);
        }
    }
    const long nPeakKiB = StatusKiB("VmHWM:");
    std::printf("scratch at the peak: %.1f bytes per record\n",
                static_cast<double>(nPeakKiB - nBeforeKiB) * 1024.0 /
                    static_cast<double>(std::max<size_t>(order.size(), 1)));
    return 0;
}
