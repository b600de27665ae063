// Writes a log as a logger leaves it after a few troubled years. The same arguments always
// give the same bytes.
//
// A minute log: mostly one record a minute in time order, with some pairs written the wrong
// way round, some minutes written twice and some records stamped seconds after the start of
// their minute.
//
// A sample log (--samples; name it with an X before the extension, year_X.dat): one record a
// second, a value that follows the day and the season with a slow wander and some noise,
// a few seconds written twice, a few pairs written the wrong way round and a few status marks.
//
// usage: make-bench-log FILE [RECORDS]              (1,000,000 minute records, 22 MB, by default)
//        make-bench-log --samples FILE [RECORDS]    (31,536,000 samples, a year, 315 MB)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "datalog/LogFormat.h"

namespace {

// 2019-01-01 00:00:00 as the listing shows it: log time 28800 is 1970-01-01 00:00:00.
constexpr int32_t kStart = 1546300800 + 28800;

// Minute logs: shares of records, per thousand.
constexpr int kRepeatPerMille = 5;   // a minute written twice
constexpr int kOffsetPerMille = 20;  // stamped 1 to 59 seconds into its minute
constexpr int kSwapPerMille = 10;    // written before the record that should precede it

constexpr long kMinuteRecords = 1000000;

std::vector<uint8_t> MinuteLog(long nRecords) {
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
    return bytes;
}

// Sample logs: shares of records, per hundred thousand. Rare enough that a year still reads
// as one record a second, common enough that every screenful of a sort by status has some.
constexpr int kSampleRepeatPer100k = 20;  // a second written twice
constexpr int kSampleSwapPer100k = 50;    // written before the record that should precede it
constexpr int kSampleMarkPer100k = 100;   // an alarm level, the Q bit or the P bit set

constexpr long kSampleRecords = 31536000;  // 2019, a year of seconds

// A room's temperature: a daily swing and a seasonal one, a wander that drifts back towards
// them over about an hour, and the sensor's noise.
class SampleValue {
public:
    float Next(std::mt19937& rng, int32_t nSecond) {
        const double day = 2.0 * std::numbers::pi * nSecond / 86400.0;
        const double year = 2.0 * std::numbers::pi * nSecond / (365.0 * 86400.0);
        m_wander += -m_wander / 3600.0 + m_step(rng);
        return static_cast<float>(18.0 - 6.0 * std::cos(year) - 2.5 * std::cos(day) + m_wander +
                                  m_noise(rng));
    }

private:
    double m_wander = 0.0;
    std::normal_distribution<double> m_step{0.0, 0.03};
    std::normal_distribution<double> m_noise{0.0, 0.02};
};

std::vector<uint8_t> SampleLog(long nRecords) {
    std::mt19937 rng(20190102);
    std::uniform_int_distribution<int> per100k(0, 99999);
    constexpr uint16_t kMarks[] = {0x0001, 0x0003, 0x0200, 0x0400};
    std::uniform_int_distribution<size_t> mark(0, std::size(kMarks) - 1);
    SampleValue value;

    std::vector<uint8_t> bytes(static_cast<size_t>(nRecords) * kSampleRecordSize);
    int32_t nSecond = 0;
    for (long i = 0; i < nRecords; ++i) {
        if (i > 0 && per100k(rng) >= kSampleRepeatPer100k) {
            ++nSecond;
        }
        const float fValue = value.Next(rng, nSecond);
        const uint16_t wStatus = per100k(rng) < kSampleMarkPer100k ? kMarks[mark(rng)] : 0;
        EncodeSampleRecord({kStart + nSecond, wStatus, fValue},
                           bytes.data() + static_cast<size_t>(i) * kSampleRecordSize);
    }
    for (long i = 1; i < nRecords; ++i) {
        if (per100k(rng) < kSampleSwapPer100k) {
            uint8_t* p = bytes.data() + static_cast<size_t>(i - 1) * kSampleRecordSize;
            std::swap_ranges(p, p + kSampleRecordSize, p + kSampleRecordSize);
        }
    }
    return bytes;
}

int Usage() {
    std::fputs("usage: make-bench-log [--samples] FILE [RECORDS]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bSamples = argc > 1 && std::strcmp(argv[1], "--samples") == 0;
    const int nFirst = bSamples ? 2 : 1;  // FILE's place
    if (argc < nFirst + 1 || argc > nFirst + 2) {
        return Usage();
    }
    const char* pszFile = argv[nFirst];
    const int nRecordSize = bSamples ? kSampleRecordSize : kSummaryRecordSize;
    const long nRecords = argc == nFirst + 2 ? std::strtol(argv[nFirst + 1], nullptr, 10)
                          : bSamples         ? kSampleRecords
                                             : kMinuteRecords;
    if (nRecords < 0 || nRecords > 0x7FFFFFFF / nRecordSize) {
        std::fputs("make-bench-log: RECORDS out of range\n", stderr);
        return 2;
    }

    const std::vector<uint8_t> bytes = bSamples ? SampleLog(nRecords) : MinuteLog(nRecords);
    FILE* f = std::fopen(pszFile, "wb");
    if (!f) {
        std::perror(pszFile);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(pszFile);
        return 1;
    }
    return 0;
}
