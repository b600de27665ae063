// Writes logs of awkward contents into a directory, the same bytes on every run, for
// comparing two builds of the companion record by record: empty logs, a lone partial
// record, trailing bytes, extreme times and values (NaN, infinities, denormals), random
// bytes, every record at one time, long runs out of order with repeats, and a name that
// is not ASCII.
//
// usage: make-odd-logs DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "datalog/LogFormat.h"

namespace {

// xorshift64*: the same numbers on every platform, unlike the standard engines'
// distributions.
struct Random {
    // Must not start at zero: the shifts and XORs would keep it zero, and every number drawn would
    // be zero.
    uint64_t state;
    uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The product wraps at 64 bits and goes only into the result; the state keeps the value
        // from before the multiplication.
        return state * 0x2545F4914F6CDD1DULL;
    }
};

float FloatOfBits(uint32_t nBits) {
    float f;
    // Copies the bit pattern instead of converting the number: 1 becomes about 1.4e-45, not 1.0f.
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}

// Appends one encoded record. A sample takes only values[0], the other kinds all four.
void AddRecord(std::vector<uint8_t>& bytes, LogKind kind, int32_t nTime, uint16_t wStatus,
               const float (&values)[4]) {
    const size_t nAt = bytes.size();
    // Grows the vector first, because resizing may move its storage; data() + nAt is taken
    // afterwards.
    bytes.resize(nAt + RecordSize(kind));
    if (kind == LogKind::Sample) {
        EncodeSampleRecord(SampleRecord{nTime, wStatus, values[0]}, bytes.data() + nAt);
    } else {
        EncodeSummaryRecord(
            SummaryRecord{nTime, wStatus, values[0], values[1], values[2], values[3]},
            bytes.data() + nAt);
    }
}

std::vector<uint8_t> RandomBytes(Random& random, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        // Takes the top byte of a fresh number for each byte, so n bytes advance the generator by
        // n steps.
        b = static_cast<uint8_t>(random.Next() >> 56);
    }
    return bytes;
}

std::vector<uint8_t> Extremes(LogKind kind) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Ten times, paired by index with the ten values in odd; a time added here needs a value added
    // there.
    const int32_t times[] = {kMax,     0,      -1,    kMin,       1,
                             kMax - 1, -28800, 28800, 2000000000, -2000000000};
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity(),
                         -0.0f,
                         FloatOfBits(1),  // the smallest denormal
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         FloatOfBits(0x7FA00001),  // a signalling NaN with a payload
                         1e-38f,
                         123456789.0f};
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < std::size(times); ++i) {
        // The offsets 0, 3, 5 and 7 wrap round the ten values, so over the ten records each field
        // meets each odd value once. Record 0 gets NaN, -0.0, the largest float and the signalling
        // NaN.
        const float values[4] = {odd[i], odd[(i + 3) % std::size(odd)],
                                 odd[(i + 5) % std::size(odd)], odd[(i + 7) % std::size(odd)]};
        // The status loses its top bit with each record, from 0xFFFF down to 0x007F.
        AddRecord(bytes, kind, times[i], static_cast<uint16_t>(0xFFFF >> i), values);
    }
    return bytes;
}

// Regular times backwards, every fifth one twice and every seventh off its period.
std::vector<uint8_t> Shuffled(LogKind kind) {
    const int nPeriod = std::max(1, static_cast<int>(PeriodSeconds(kind)));  // samples: 1 s
    // Rounds down to a multiple of a day, 1699920000, which is midnight UTC.
    const int32_t nStart = 1700000000 - 1700000000 % 86400;
    std::vector<uint8_t> bytes;
    for (int i = 300; i > 0; --i) {
        int32_t nTime = nStart + i * nPeriod;
        // With a period of 60, record 7 moves from 420 to 440 seconds after the start. A period of
        // one second has no third to add.
        if (i % 7 == 0 && nPeriod > 1) {
            nTime += nPeriod / 3;
        }
        const float values[4] = {static_cast<float>(i) / 8, static_cast<float>(i), -0.5f,
                                 static_cast<float>(i % 13)};
        AddRecord(bytes, kind, nTime, static_cast<uint16_t>(i * 37), values);
        if (i % 5 == 0) {
            // The repeat has the same time, shifted or not, and the same values; only the status
            // differs. The 300 steps thus give 360 records.
            AddRecord(bytes, kind, nTime, 0x0600, values);
        }
    }
    return bytes;
}

bool WriteLog(const std::string& strPath, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (!f) {
        std::perror(strPath.c_str());
        return false;
    }
    // An empty log needs no write, as opening the file has already created it with no bytes.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes first, so that the file is closed after a failed write too; buffered bytes may fail
    // to reach the disk only here.
    if (std::fclose(f) != 0 || !ok) {
        std::perror(strPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-odd-logs DIR\n", stderr);
        return 2;
    }
    InitTimeBase();
    const std::string strDir = argv[1];
    // One generator serves all four kinds in turn, so changing their order or the number of bytes
    // drawn changes the random logs that follow.
    Random random{0x9E3779B97F4A7C15ULL};
    bool ok = true;
    for (const LogKind kind : {LogKind::Sample, LogKind::Minute, LogKind::Hour, LogKind::Day}) {
        const std::string k(1, LogKindLetter(kind));
        const size_t nSize = static_cast<size_t>(RecordSize(kind));
        std::vector<uint8_t> trailing = Shuffled(kind);
        trailing.resize(5 * nSize + 3, 0xA5);
        const float same[4] = {1.5f, 2.5f, 0.5f, 1.0f};
        std::vector<uint8_t> oneTime;
        for (int i = 0; i < 40; ++i) {
            // The 40 records differ only in their status, 0 to 39, which tells their order apart
            // where the time cannot.
            AddRecord(oneTime, kind, 1600000000, static_cast<uint16_t>(i), same);
        }
        // The partial log is one byte short of a record, and the random one ends five bytes after
        // its 257th.
        const std::pair<const char*, std::vector<uint8_t>> logs[] = {
            {"empty", {}},
            {"partial", std::vector<uint8_t>(nSize - 1, 0x42)},
            {"trailing", trailing},
            {"extremes", Extremes(kind)},
            {"random", RandomBytes(random, 257 * nSize + 5)},
            {"onetime", oneTime},
            {"shuffled", Shuffled(kind)},
        };
        for (const auto& [pszName, bytes] : logs) {
            // WriteLog stands left of the && so that it still runs after an earlier failure: every
            // log is tried, and one failure is enough for exit code 1.
            ok = WriteLog(strDir + "/" + pszName + "_" + k + ".dat", bytes) && ok;
        }
    }
    ok = WriteLog(strDir + "/資料 記錄_M.dat", Shuffled(LogKind::Minute)) && ok;
    return ok ? 0 : 1;
}
