/*
 * Formats a single cell of a log record: the column number picks time, date, status or a value,
 * and the chosen branch writes terminated text into the caller's buffer and returns its length.
 * Dates keep the last day's text between calls, so a run of records from one day converts the
 * calendar once, and calls on one object must not overlap. Values take an integer route with
 * printf's rounding and fall back to std::to_chars where that cannot serve.
 */
#include "listview/CellTexts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

char* PutTwoDigits(char* p, unsigned n) {
    p[0] = static_cast<char>('0' + n / 10);
    p[1] = static_cast<char>('0' + n % 10);
    return p + 2;
}

size_t FormatStatus(uint16_t wStatus, bool bMark, char* psz) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const unsigned al = AL(wStatus);
    char* p = psz;
    // A third digit appears only from 0x100 up: 0x1A3 gives "1A3", 0x0F gives "0F".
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
    return static_cast<size_t>(p - psz);
}

// The value times 100 rounded to the nearest integer, ties to even, as "%.2f" rounds the
// float's exact binary value; false where that takes more than 64 bits, and for infinities
// and NaNs.
bool Hundredths(float f, uint64_t& nHundredths) {
    const uint32_t nBits = std::bit_cast<uint32_t>(f);
    const uint32_t nExponent = (nBits >> 23) & 0xFF;
    if (nExponent == 0xFF) {
        return false;
    }
    // f = nMantissa * 2^nShift; a subnormal's exponent is that of the smallest normal.
    const uint64_t nMantissa = (nBits & 0x7FFFFF) | (nExponent != 0 ? 0x800000u : 0u);
    const int nShift = static_cast<int>(nExponent != 0 ? nExponent : 1) - 150;
    const uint64_t nScaled = nMantissa * 100;  // below 2^31
    if (nShift >= 0) {
        // nScaled is below 2^31, so a shift of up to 32 stays below 2^63.
        if (nShift > 32) {
            return false;
        }
        nHundredths = nScaled << nShift;
        return true;
    }
    if (nShift <= -40) {
        nHundredths = 0;  // below a two-hundredth: rounds down
        return true;
    }
    const int nRight = -nShift;
    const uint64_t nHalf = uint64_t{1} << (nRight - 1);
    const uint64_t nRest = nScaled & ((uint64_t{1} << nRight) - 1);
    nHundredths = nScaled >> nRight;
    // Ties at work: 0.125 scales to 12.5 and stays at the even 12, while 0.375 scales to 37.5 and
    // goes up to 38.
    if (nRest > nHalf || (nRest == nHalf && (nHundredths & 1) != 0)) {
        ++nHundredths;
    }
    return true;
}

// "%10.2f" of the value widened to double.
size_t FormatValue(float f, char* psz) {
    constexpr size_t kWidth = 10;
    char szDigits[LogRowTexts::kTextSize];
    char* pEnd = szDigits + sizeof szDigits;
    uint64_t nHundredths = 0;
    char* p = pEnd;
    // The digits are laid from the end of szDigits backwards: 1234 hundredths put down "34", then
    // the point, then 2 and 1, and p ends on the first character.
    if (Hundredths(f, nHundredths)) {
        p = PutTwoDigits(p - 2, static_cast<unsigned>(nHundredths % 100)) - 2;
        *--p = '.';
        uint64_t nWhole = nHundredths / 100;
        // Runs at least once, so 5 hundredths read 0.05 rather than .05.
        do {
            *--p = static_cast<char>('0' + nWhole % 10);
            nWhole /= 10;
        } while (nWhole != 0);
        // Hundredths leaves the sign bit out, so the sign is added here, also for a value that
        // rounded to zero: -0.001 gives -0.00.
        if (std::signbit(f)) {
            *--p = '-';
        }
    } else {
        const auto result =
            std::to_chars(szDigits, pEnd - 1, static_cast<double>(f), std::chars_format::fixed, 2);
        p = szDigits;
        pEnd = result.ptr;
    }
    const size_t nLength = static_cast<size_t>(pEnd - p);
    const size_t nPad = nLength < kWidth ? kWidth - nLength : 0;
    std::memset(psz, ' ', nPad);
    std::memmove(psz + nPad, p, nLength);
    psz[nPad + nLength] = '\0';
    return nPad + nLength;
}

}  // namespace

size_t CellTexts::FormatDate(uint32_t i, char* psz) {
    // The time base starts at a midnight: a calendar day is a run of 86400 seconds, and the
    // clock's text follows from the seconds into it.
    const uint32_t nSeconds = m_table.CalendarSeconds(i);
    const uint32_t nDay = nSeconds / kSecondsPerDay;
    // m_nDay starts at UINT32_MAX, which no quotient by 86400 can reach (the largest is 49710), so
    // the first call fills the cached text.
    if (nDay != m_nDay) {
        SYSTEMTIME st{};
        LogTimeToCalendar(m_table.Time(i), st);
        FormatLogDate(st, m_szDay);
        // The length takes in the space, so the clock can be written straight after it.
        m_nDayLength = std::strchr(m_szDay, ' ') + 1 - m_szDay;
        m_nDay = nDay;
    }
    std::memcpy(psz, m_szDay, m_nDayLength);
    const uint32_t nOfDay = nSeconds % kSecondsPerDay;
    char* p = PutTwoDigits(psz + m_nDayLength, nOfDay / 3600);
    *p++ = ':';
    p = PutTwoDigits(p, nOfDay / 60 % 60);
    *p++ = ':';
    p = PutTwoDigits(p, nOfDay % 60);
    *p = '\0';
    return static_cast<size_t>(p - psz);
}

size_t CellTexts::Format(uint32_t i, int nColumn, char* psz) {
    switch (nColumn) {
        case 0: {
            char* pEnd = std::to_chars(psz, psz + 15, m_table.Time(i)).ptr;
            *pEnd = '\0';
            return static_cast<size_t>(pEnd - psz);
        }
        case 1:
            return FormatDate(i, psz);
        case 2:
            return FormatStatus(m_table.Status(i), m_table.Mark(i), psz);
        default:
            break;
    }
    // Values begin at column 3, which is value 0; a column past the table's value count gives
    // empty text.
    const int nValue = nColumn - 3;
    if (nValue >= m_table.ValueCount()) {
        *psz = '\0';
        return 0;
    }
    return FormatValue(m_table.Value(i, static_cast<LogValue>(nValue)), psz);
}
