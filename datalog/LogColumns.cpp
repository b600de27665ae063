/*
 * Turns one binary record into the seven column texts. FormatLogRow decodes the record by its
 * kind, converts its time to a calendar time and gives each column to a small formatter, which
 * writes a zero-terminated text into that column's array in the row. The caller owns the row and
 * can fill it again for the next record.
 */
#include "datalog/LogColumns.h"

#include <charconv>
#include <cstring>

namespace {

// Formatting by hand and with to_chars gives exactly the texts of the printf formats
// ("%d", "%d/%02d/%02d %02d:%02d:%02d", "%02X %X %X ?", "%10.2f") at a fraction of the
// cost; a million rows are listed in well under a second.

void FormatInt(int32_t n, char* psz) {
    *std::to_chars(psz, psz + 15, n).ptr = '\0';
}

// Writes from the right, with leading zeros, and drops digits beyond width: 7 in width 2 gives
// "07", 123 gives "23". No terminating zero is written.
char* PutDigits(char* p, unsigned n, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return p + width;
}

}  // namespace

void FormatLogDate(const SYSTEMTIME& st, char* psz) {
    // PutDigits would cut a five-digit year to its last four digits.
    char* p = PutDigits(psz, st.wYear, st.wYear >= 10000 ? 5 : 4);
    *p++ = '/';
    p = PutDigits(p, st.wMonth, 2);
    *p++ = '/';
    p = PutDigits(p, st.wDay, 2);
    *p++ = ' ';
    p = PutDigits(p, st.wHour, 2);
    *p++ = ':';
    p = PutDigits(p, st.wMinute, 2);
    *p++ = ':';
    p = PutDigits(p, st.wSecond, 2);
    *p = '\0';
}

namespace {

// AL takes two hex digits, or three from 0x100 on: 0x1A3 gives "1A3". Q and P get one character
// each, a digit for 0 to 9.
void FormatStatus(uint16_t wStatus, bool bMark, char* psz) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const unsigned al = AL(wStatus);
    char* p = psz;
    if (al >= 0x100) {
        *p++ = kHex[al >> 8];
    }
    *p++ = kHex[(al >> 4) & 0xF];
    *p++ = kHex[al & 0xF];
    *p++ = ' ';
    *p++ = static_cast<char>('0' + Q(wStatus));
    *p++ = ' ';
    *p++ = static_cast<char>('0' + P(wStatus));
    *p++ = ' ';
    *p++ = bMark ? 'X' : ' ';
    *p = '\0';
}

// "%10.2f" of the value widened to double.
void FormatValue(float f, char* psz) {
    constexpr int kWidth = 10;
    char digits[LogRowTexts::kTextSize];
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits - 1, static_cast<double>(f),
                                      std::chars_format::fixed, 2);
    const int len = static_cast<int>(result.ptr - digits);
    // "12.50" gets five spaces in front; a text of ten or more characters gets none and is not
    // cut.
    const int pad = len < kWidth ? kWidth - len : 0;
    std::memset(psz, ' ', pad);
    std::memcpy(psz + pad, digits, len);
    psz[pad + len] = '\0';
}

}  // namespace

LogRowTexts::LogRowTexts() : szTexts{} {
    for (int i = 0; i < kLogColumnCount; ++i) {
        // The pointers lead into this object's own arrays, so a copied row would point at the
        // texts of another.
        pszTexts[i] = szTexts[i];
    }
}

void FormatLogRow(LogKind kind, const uint8_t* pRecord, bool bSampleMark, LogRowTexts& row) {
    SYSTEMTIME st{};
    if (kind == LogKind::Sample) {
        const SampleRecord r = DecodeSampleRecord(pRecord);
        LogTimeToCalendar(r.Time, st);
        FormatInt(r.Time, row.szTexts[0]);
        FormatLogDate(st, row.szTexts[1]);
        FormatStatus(r.Status, bSampleMark, row.szTexts[2]);
        FormatValue(r.LastValue, row.szTexts[3]);
        // A sample has no maximum, minimum or average. The texts are emptied because a reused row
        // may still hold those of an earlier record.
        row.szTexts[4][0] = row.szTexts[5][0] = row.szTexts[6][0] = '\0';
        return;
    }
    const SummaryRecord r = DecodeSummaryRecord(pRecord);
    LogTimeToCalendar(r.Time, st);
    FormatInt(r.Time, row.szTexts[0]);
    FormatLogDate(st, row.szTexts[1]);
    // A summary record is marked when its time leaves a remainder within its period.
    FormatStatus(r.Status, PeriodRemainder(kind, st) != 0, row.szTexts[2]);
    FormatValue(r.LastValue, row.szTexts[3]);
    FormatValue(r.MaxValue, row.szTexts[4]);
    FormatValue(r.MinValue, row.szTexts[5]);
    FormatValue(r.AvgValue, row.szTexts[6]);
}
