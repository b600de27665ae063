// Writes one small log of each kind into a directory: sample_X.dat, sample_M.dat,
// sample_H.dat and sample_D.dat. Each holds the faults a logger leaves behind, so that the
// listing shows its marks and a repair has something to do: records out of time order,
// repeated times and, in the summary logs, times off the start of their period.
//
// usage: make-sample-logs DIR

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datalog/LogFormat.h"

namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The log time that the listing shows as the given calendar time: log times count from
// 1970-01-01 00:00:00 less the time offset.
int32_t LogTime(int y, int mo, int d, int h, int mi, int s) {
    constexpr int64_t kTimeOffset = 28800;
    return static_cast<int32_t>(DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s +
                                kTimeOffset);
}

constexpr uint16_t kQ = 0x0200;
constexpr uint16_t kP = 0x0400;

// One record as written: seconds after the log's start, and its status word.
struct Entry {
    int nSeconds;
    uint16_t wStatus;
    const char* pszWhy;  // what the record shows a new user, for the reader of this file
};

// A smooth, plausible signal: the same time always gives the same value.
float Signal(double base, double amplitude, double period, int nSeconds) {
    return static_cast<float>(base + amplitude * std::sin(nSeconds / period));
}

bool WriteLog(const std::string& strPath, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (!f) {
        std::perror(strPath.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(strPath.c_str());
        return false;
    }
    return true;
}

// Pressure in bar, a reading every ten seconds from 2024-03-15 09:30:00.
std::vector<uint8_t> SampleLog() {
    static const Entry kEntries[] = {
        {0, 0, ""},
        {10, 0, ""},
        {20, 0, "the next record repeats this time: E mark"},
        {20, 0, "repeated time, dropped by the repair"},
        {40, 0, ""},
        {30, 0, "out of order"},
        {50, kQ, "Q set"},
        {60, 0x003, "alarm bits; the next record repeats this time: E mark"},
        {60, 0x003, "repeated time"},
        {70, kP, "P set"},
        {90, 0, ""},
        {80, 0, "out of order"},
        {100, 0, ""},
    };
    const int32_t nStart = LogTime(2024, 3, 15, 9, 30, 0);
    std::vector<uint8_t> bytes;
    for (const Entry& e : kEntries) {
        SampleRecord r{nStart + e.nSeconds, e.wStatus, Signal(2.45, 0.12, 40.0, e.nSeconds)};
        bytes.resize(bytes.size() + kSampleRecordSize);
        EncodeSampleRecord(r, bytes.data() + bytes.size() - kSampleRecordSize);
    }
    return bytes;
}

// Summary records: last, maximum, minimum and average of the period, around the signal.
std::vector<uint8_t> SummaryLog(int32_t nStart, const Entry* pEntries, size_t nEntries, double base,
                                double amplitude, double period, double spread) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < nEntries; ++i) {
        const Entry& e = pEntries[i];
        const float fAvg = Signal(base, amplitude, period, e.nSeconds);
        SummaryRecord r{nStart + e.nSeconds,
                        e.wStatus,
                        static_cast<float>(fAvg + 0.3 * spread),
                        static_cast<float>(fAvg + spread),
                        static_cast<float>(fAvg - 0.8 * spread),
                        fAvg};
        bytes.resize(bytes.size() + kSummaryRecordSize);
        EncodeSummaryRecord(r, bytes.data() + bytes.size() - kSummaryRecordSize);
    }
    return bytes;
}

// Temperature in degrees Celsius, per minute from 2024-03-15 10:00:00.
std::vector<uint8_t> MinuteLog() {
    static const Entry kEntries[] = {
        {0, 0, ""},
        {60, 0, ""},
        {120, 0, ""},
        {197, 0, "10:03:17, off its minute: E mark, moved back to 10:03:00"},
        {240, 0, ""},
        {240, 0, "repeated time, dropped"},
        {360, 0, "out of order"},
        {300, kQ, ""},
        {465, 0, "10:07:45: E mark; dropped, 10:07:00 comes first in that minute"},
        {420, 0, ""},
        {480, 0x011, "alarm bits"},
        {570, 0, "10:09:30: E mark, moved back to 10:09:00"},
        {600, kP, ""},
    };
    return SummaryLog(LogTime(2024, 3, 15, 10, 0, 0), kEntries, std::size(kEntries), 21.4, 0.9,
                      240.0, 0.35);
}

// Flow in cubic metres per hour, per hour from 2024-03-15 00:00:00.
std::vector<uint8_t> HourLog() {
    static const Entry kEntries[] = {
        {0, 0, ""},
        {3600, 0, ""},
        {7200, 0, ""},
        {10800, 0, ""},
        {10800, 0, "repeated time, dropped"},
        {18000, 0, "out of order"},
        {14400, 0, ""},
        {22350, kQ, "06:12:30, off its hour: E mark, moved back to 06:00:00"},
        {25200, 0, ""},
        {28800, 0x1FF, "all alarm bits"},
        {35999, 0, "09:59:59: E mark, moved back to 09:00:00"},
        {36000, 0, ""},
    };
    return SummaryLog(LogTime(2024, 3, 15, 0, 0, 0), kEntries, std::size(kEntries), 148.0, 35.0,
                      20000.0, 12.5);
}

// Energy in kilowatt hours, per day from 2024-03-01.
std::vector<uint8_t> DayLog() {
    constexpr int kDay = 86400;
    static const Entry kEntries[] = {
        {0, 0, ""},
        {1 * kDay, 0, ""},
        {2 * kDay, 0, ""},
        {3 * kDay + 6 * 3600, 0, "03-04 06:00:00, off its day: E mark, moved back to 00:00"},
        {4 * kDay, 0, ""},
        {6 * kDay, 0, "out of order"},
        {5 * kDay, kP, ""},
        {5 * kDay, 0, "repeated time, dropped"},
        {7 * kDay, 0, ""},
        {9 * kDay - 1, kQ, "03-09 23:59:59: E mark, moved back to 03-09 00:00:00"},
        {9 * kDay, 0, ""},
        {10 * kDay, 0x005, "alarm bits"},
    };
    return SummaryLog(LogTime(2024, 3, 1, 0, 0, 0), kEntries, std::size(kEntries), 1260.0, 140.0,
                      200000.0, 85.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-sample-logs DIR\n", stderr);
        return 2;
    }
    const std::string strDir = argv[1];
    const bool ok = WriteLog(strDir + "/sample_X.dat", SampleLog()) &&
                    WriteLog(strDir + "/sample_M.dat", MinuteLog()) &&
                    WriteLog(strDir + "/sample_H.dat", HourLog()) &&
                    WriteLog(strDir + "/sample_D.dat", DayLog());
    return ok ? 0 : 1;
}
