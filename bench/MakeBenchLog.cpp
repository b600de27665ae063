// Writes a minute log as a logger leaves it after a few troubled years: mostly one record
// a minute in time order, with some pairs written the wrong way round, some minutes
// written twice and some records stamped seconds after the start of their minute.
// The same arguments always give the same bytes.
//
// usage: make-bench-log FILE [RECORDS]    (1,000,000 records, 22 MB, by default)

#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "datalog/LogFormat.h"

namespace {

// 2019-01-01 00:00:00 as the listing shows it: log time 28800 is 1970-01-01 00:00:00.
constexpr int32_t kStart = 1546300800 + 28800;

// Shares of records, per thousand.
constexpr int kRepeatPerMille = 5;   // a minute written twice
constexpr int kOffsetPerMille = 20;  // stamped 1 to 59 seconds into its minute
constexpr int kSwapPerMille = 10;    // written before the record that should precede it

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: make-bench-log FILE [RECORDS]\n", stderr);
        return 2;
    }
    const long nRecords = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000000;
    if (nRecords < 0 || nRecords > 0x7FFFFFFF / kSummaryRecordSize) {
        std::fputs("make-bench-log: RECORDS out of range\n", stderr);
        return 2;
    }

    std::mt19937 rng(20190101);
    std::uniform_int_distribution<int> perMille(0, 999);
    std::uniform_int_distribution<int> second(1, 59);
    std::normal_distribution<float> step(0.0f, 0.05f);

    std::vector<SummaryRecord> records(static_cast<size_t>(nRecords));
    int32_t nMinute = kStart;
    float fLevel = 20.0f;
    for (long i = 0; i < nRecords; ++i) {
        const bool bRepeat = i > 0 && perMille(rng) < kRepeatPerMille;
        if (!bRepeat && i > 0) {
            nMinute += 60;
        }
        int32_t nTime = nMinute;
        if (perMille(rng) < kOffsetPerMille) {
            nTime += second(rng);
        }
        fLevel += step(rng);
        const uint16_t wStatus = perMille(rng) < 3 ? 0x0200 : 0;
        records[static_cast<size_t>(i)] = {nTime,         wStatus,       fLevel + 0.1f,
                                           fLevel + 0.4f, fLevel - 0.3f, fLevel};
    }
    for (long i = 1; i < nRecords; ++i) {
        if (perMille(rng) < kSwapPerMille) {
            std::swap(records[static_cast<size_t>(i - 1)], records[static_cast<size_t>(i)]);
        }
    }

    std::vector<uint8_t> bytes(records.size() * kSummaryRecordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        EncodeSummaryRecord(records[i], bytes.data() + i * kSummaryRecordSize);
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
