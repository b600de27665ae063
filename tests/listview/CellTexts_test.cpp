#include "listview/CellTexts.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/datalog/LogFixture.h"

namespace {

// Floats that printf's rounding and the corners of the format meet: halves of a hundredth,
// which round to even, values just either side of them, zeros of both signs, negatives that
// round to zero, subnormals, the largest floats, infinities and NaNs.
std::vector<float> AwkwardFloats() {
    std::vector<float> values = {
        0.0f,    -0.0f,     0.125f,  0.375f,   0.625f,  0.875f,  1.125f,    2.5f,    -0.125f,
        -0.001f, 0.004999f, 0.005f,  0.015f,   99.995f, 1e-10f,  -1e-10f,   1e7f,    16777216.0f,
        1.5e17f, 4.2e9f,    3.4e38f, -3.4e38f, 1e-45f,  -1e-45f, 1.17e-38f, 12.345f, 1234.565f};
    for (float f : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::denorm_min()}) {
        values.push_back(f);
        values.push_back(-f);
    }
    for (float f = 0.0f; f < 3.0f; f += 0.001953125f) {  // every 2^-9: many exact halves
        values.push_back(f);
        values.push_back(std::nextafter(f, 10.0f));
        values.push_back(std::nextafter(f, -10.0f));
    }
    return values;
}

// Every column's text of every record, byte for byte the listing's: records of random bits
// (any time, any status, any float), what loggers write, and the awkward floats, in logs of
// each kind.
TEST(CellTextsTest, EveryColumnIsTheListingsText) {
    std::mt19937 rng(31536000);
    const std::vector<float> awkward = AwkwardFloats();
    for (LogKind kind : {LogKind::Sample, LogKind::Minute, LogKind::Hour, LogKind::Day}) {
        SCOPED_TRACE(LogKindLetter(kind));
        Bytes log;
        const auto add = [&](int32_t nTime, uint16_t wStatus, float a, float b, float c, float d) {
            if (kind == LogKind::Sample) {
                AppendSample(log, nTime, wStatus, a);
            } else {
                AppendSummary(log, nTime, wStatus, a, b, c, d);
            }
        };
        for (int i = 0; i < 60000; ++i) {
            const auto pick = [&] {
                switch (rng() % 3) {
                    case 0:
                        return std::bit_cast<float>(static_cast<uint32_t>(rng()));
                    case 1:
                        return awkward[rng() % awkward.size()];
                    default:
                        return static_cast<float>(static_cast<int>(rng() % 2000000) - 1000000) /
                               1000.0f;
                }
            };
            const int32_t nTime = i % 3 == 0 ? static_cast<int32_t>(rng())
                                             : LogTimeOf(2019, 1, 1, 0, 0, 0) + i / 2 * 60;
            add(nTime, static_cast<uint16_t>(rng()), pick(), pick(), pick(), pick());
        }
        for (float f : awkward) {
            add(INT32_MIN, 0xFFFF, f, -f, f, f);
        }
        for (int32_t nTime : {INT32_MIN, INT32_MAX, 0, -1, 28799, 28800, 28801}) {
            add(nTime, 0, 1.0f, 1.0f, 1.0f, 1.0f);
            add(nTime, 0, 1.0f, 1.0f, 1.0f, 1.0f);  // a sample's repeat, marked
        }
        const auto pTable = LogTable::FromBytes(kind, log.data(), log.size());
        ASSERT_NE(pTable, nullptr);
        CellTexts cells(*pTable);
        LogRowTexts row;
        char szText[LogRowTexts::kTextSize];
        for (uint32_t i = 0; i < pTable->Count(); ++i) {
            pTable->FormatRow(i, row);
            for (int nColumn = 0; nColumn < kLogColumnCount; ++nColumn) {
                std::memset(szText, '?', sizeof szText);
                const size_t nLength = cells.Format(i, nColumn, szText);
                ASSERT_STREQ(szText, row.szTexts[nColumn])
                    << "record " << i << ", column " << nColumn;
                ASSERT_EQ(nLength, std::strlen(row.szTexts[nColumn]));
            }
        }
    }
}

}  // namespace
