// Writes the logs of a fleet of stations, one folder each, as a collector gathers them: each
// station's minute logs follow one another from 2024-01-01, one log per RECORDS minutes,
// named after the station and the log's first minute (station-07/s07-20240114-0520_M.dat).
// About a third of the logs are in order, one record a minute; the others have what a
// logger leaves behind (as make-bench-log's: some pairs written the wrong way round, some
// minutes written twice, some records stamped seconds into their minute), so that a check
// finds them needing repair. Each station's folder also holds a note that is not a log.
// The same arguments always give the same bytes.
//
// Prints one line: "LOGS logs, NEEDING needing repair, BYTES bytes".
//
// usage: make-bench-fleet DIR [STATIONS [LOGS [RECORDS]]]    (50 stations of 20 logs of
//                                                              20,000 records by default)

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "datalog/LogFormat.h"

namespace {

// 2024-01-01 00:00:00 as the listing shows it: log time 28800 is 1970-01-01 00:00:00.
constexpr int32_t kTimeOffset = 28800;
constexpr int32_t kStart = 1704067200 + kTimeOffset;

// Troubled logs: shares of records, per thousand, as make-bench-log's.
constexpr int kRepeatPerMille = 5;   // a minute written twice
constexpr int kOffsetPerMille = 20;  // stamped 1 to 59 seconds into its minute
constexpr int kSwapPerMille = 10;    // written before the record that should precede it

constexpr long kStations = 50;
constexpr long kLogsPerStation = 20;
constexpr long kRecordsPerLog = 20000;
// Every log's minutes must fit in the 32-bit log time after kStart.
constexpr long kMaxMinutes = (0x7FFFFFFFL - kStart) / 60;

// A log in order has exactly one record a minute; a troubled one repeats some minutes, so
// it ends a little before the next log starts.
bool InOrder(long nStation, long nLog) {
    return (nStation + nLog) % 3 == 0;
}

std::vector<uint8_t> MinuteLog(long nStation, long nLog, long nRecords, int32_t nFirst) {
    std::mt19937 rng(static_cast<uint32_t>(20240101 + nStation * 1000 + nLog));
    std::uniform_int_distribution<int> perMille(0, 999);
    std::uniform_int_distribution<int> second(1, 59);
    std::normal_distribution<float> step(0.0f, 0.05f);
    const bool bTroubled = !InOrder(nStation, nLog);

    std::vector<SummaryRecord> records(static_cast<size_t>(nRecords));
    int32_t nMinute = nFirst;
    float fLevel = 15.0f + static_cast<float>(nStation % 10);
    for (long i = 0; i < nRecords; ++i) {
        const bool bRepeat = bTroubled && i > 0 && perMille(rng) < kRepeatPerMille;
        if (!bRepeat && i > 0) {
            nMinute += 60;
        }
        int32_t nTime = nMinute;
        if (bTroubled && perMille(rng) < kOffsetPerMille) {
            nTime += second(rng);
        }
        fLevel += step(rng);
        const uint16_t wStatus = perMille(rng) < 3 ? 0x0200 : 0;
        records[static_cast<size_t>(i)] = {nTime,         wStatus,       fLevel + 0.1f,
                                           fLevel + 0.4f, fLevel - 0.3f, fLevel};
    }
    for (long i = 1; bTroubled && i < nRecords; ++i) {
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

// What a check should say of the log: a repair changes it when a time is off its minute's
// start or not above the time before it. Worked out from the records, not from the draw, so
// that a short troubled log that happened to come out in order is counted as it is.
bool NeedsRepair(const std::vector<uint8_t>& bytes) {
    int32_t nBefore = 0;
    for (size_t i = 0; i < bytes.size(); i += kSummaryRecordSize) {
        const int32_t nTime = ReadLogTime(bytes.data() + i);
        if ((nTime - kTimeOffset) % 60 != 0 || (i > 0 && nTime <= nBefore)) {
            return true;
        }
        nBefore = nTime;
    }
    return false;
}

bool WriteFile(const std::string& path, const void* pData, size_t nBytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(pData, 1, nBytes, f) == nBytes;
    if (std::fclose(f) != 0 || !ok) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// "s07-20240114-0520_M.dat": the station and the first minute, as the listing shows it.
std::string LogName(long nStation, int nWidth, int32_t nFirst) {
    const time_t t = static_cast<time_t>(nFirst) - kTimeOffset;
    struct tm tm {};
    gmtime_r(&t, &tm);
    char szName[64];
    std::snprintf(szName, sizeof szName, "s%0*ld-%04d%02d%02d-%02d%02d_M.dat", nWidth, nStation,
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    return szName;
}

// A count from the command line: digits only, within [nLow, nHigh].
bool ParseCount(const char* psz, long nLow, long nHigh, long* pnOut) {
    char* pszEnd = nullptr;
    errno = 0;
    const long n = std::strtol(psz, &pszEnd, 10);
    if (errno != 0 || pszEnd == psz || *pszEnd != '\0' || n < nLow || n > nHigh) {
        return false;
    }
    *pnOut = n;
    return true;
}

int Usage() {
    std::fputs("usage: make-bench-fleet DIR [STATIONS [LOGS [RECORDS]]]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        return Usage();
    }
    const std::string dir = argv[1];
    long nStations = kStations;
    long nLogs = kLogsPerStation;
    long nRecords = kRecordsPerLog;
    if ((argc > 2 && !ParseCount(argv[2], 1, 9999, &nStations)) ||
        (argc > 3 && !ParseCount(argv[3], 1, 9999, &nLogs)) ||
        (argc > 4 && !ParseCount(argv[4], 1, 0x7FFFFFFF / kSummaryRecordSize, &nRecords))) {
        return Usage();
    }
    if (nLogs * nRecords > kMaxMinutes) {
        std::fputs("make-bench-fleet: LOGS x RECORDS minutes go past the log's time\n", stderr);
        return 2;
    }
    if (!MakeFolder(dir)) {
        return 1;
    }

    const int nWidth = nStations > 99 ? (nStations > 999 ? 4 : 3) : 2;
    long nNeeding = 0;
    long long nBytes = 0;
    for (long nStation = 1; nStation <= nStations; ++nStation) {
        char szFolder[32];
        std::snprintf(szFolder, sizeof szFolder, "station-%0*ld", nWidth, nStation);
        const std::string folder = dir + "/" + szFolder;
        if (!MakeFolder(folder)) {
            return 1;
        }
        const std::string note = "station " + std::to_string(nStation) + "\n";
        if (!WriteFile(folder + "/station.txt", note.data(), note.size())) {
            return 1;
        }
        for (long nLog = 0; nLog < nLogs; ++nLog) {
            const auto nFirst = static_cast<int32_t>(kStart + nLog * nRecords * 60);
            const std::vector<uint8_t> bytes = MinuteLog(nStation, nLog, nRecords, nFirst);
            if (!WriteFile(folder + "/" + LogName(nStation, nWidth, nFirst), bytes.data(),
                           bytes.size())) {
                return 1;
            }
            nNeeding += NeedsRepair(bytes) ? 1 : 0;
            nBytes += static_cast<long long>(bytes.size());
        }
    }
    std::printf("%ld logs, %ld needing repair, %lld bytes\n", nStations * nLogs, nNeeding, nBytes);
    return 0;
}
