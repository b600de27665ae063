#include "listview/TypedTime.h"

#include <cstring>
#include <string>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kLastCalendarSecond = UINT32_MAX;

// The text with full-width forms (U+FF01..U+FF5E) as their ASCII twins, the ideographic
// space as a space, and the spaces at both ends dropped. Any other non-ASCII character stays
// as a byte no form accepts.
std::string AsciiOf(const char* pszText) {
    std::string str;
    const auto* p = reinterpret_cast<const unsigned char*>(pszText);
    while (*p != '\0') {
        if (p[0] == 0xEF && (p[1] == 0xBC || p[1] == 0xBD) && p[2] >= 0x80 && p[2] <= 0xBF) {
            // U+FF00 + k is EF BC 80+k (k < 64) or EF BD 80+(k-64).
            const int k = (p[1] == 0xBC ? 0 : 64) + (p[2] - 0x80);
            if (k >= 0x01 && k <= 0x5E) {
                str += static_cast<char>(k + 0x20);
                p += 3;
                continue;
            }
        }
        if (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80) {
            str += ' ';
            p += 3;
            continue;
        }
        str += static_cast<char>(*p++);
    }
    const size_t nFirst = str.find_first_not_of(" \t");
    if (nFirst == std::string::npos) {
        return {};
    }
    return str.substr(nFirst, str.find_last_not_of(" \t") - nFirst + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the digits at p into n; how many there were (none: 0, n untouched).
int ReadNumber(const char*& p, int& n) {
    int nDigits = 0;
    int nValue = 0;
    while (IsDigit(*p) && nDigits < 6) {
        nValue = nValue * 10 + (*p++ - '0');
        ++nDigits;
    }
    if (nDigits > 0) {
        n = nValue;
    }
    return IsDigit(*p) ? 0 : nDigits;
}

// One or two digits at p into n.
bool ReadShort(const char*& p, int& n) {
    const int nDigits = ReadNumber(p, n);
    return nDigits == 1 || nDigits == 2;
}

bool IsLeapYear(int nYear) {
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int DaysInMonth(int nYear, int nMonth) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return nMonth == 2 && IsLeapYear(nYear) ? 29 : kDays[nMonth - 1];
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar the "Date time"
// column uses.
int64_t DaysSince1970(int nYear, int nMonth, int nDay) {
    const int64_t y = nMonth <= 2 ? nYear - 1 : nYear;
    const int64_t nEra = (y >= 0 ? y : y - 399) / 400;
    const int64_t nYearOfEra = y - nEra * 400;
    const int64_t nDayOfYear = (153 * (nMonth > 2 ? nMonth - 3 : nMonth + 9) + 2) / 5 + nDay - 1;
    const int64_t nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + nDayOfEra - 719468;
}

// What follows a date or time when it names a zone: an offset ("+8", "-05:00", "+0800"),
// or Z, UT, UTC, GMT or a zone's abbreviation (CST, JST, CEST: three or four letters ending
// in T), each perhaps with an offset after it.
bool IsZone(const char* p) {
    while (*p == ' ') {
        ++p;
    }
    const char* pLetters = p;
    while (IsLetter(*p)) {
        ++p;
    }
    const size_t nLetters = static_cast<size_t>(p - pLetters);
    if (nLetters > 0) {
        const std::string strWord(pLetters, nLetters);
        std::string strUpper;
        for (char c : strWord) {
            strUpper += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        }
        const bool bZoneWord = strUpper == "Z" || strUpper == "UT" || strUpper == "UTC" ||
                               strUpper == "GMT" ||
                               ((nLetters == 3 || nLetters == 4) && strUpper.back() == 'T');
        if (!bZoneWord) {
            return false;
        }
        while (*p == ' ') {
            ++p;
        }
        if (*p == '\0') {
            return true;
        }
    }
    if (*p != '+' && *p != '-') {
        return false;
    }
    ++p;
    int nUnused = 0;
    const int nDigits = ReadNumber(p, nUnused);
    if (nDigits == 0 || nDigits > 4) {
        return false;
    }
    if (*p == ':') {
        ++p;
        if (ReadNumber(p, nUnused) != 2) {
            return false;
        }
    }
    return *p == '\0';
}

struct Fields {
    bool bDate = false;
    int nYear = 0;
    int nMonth = 0;
    int nDay = 1;
    bool bTime = false;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

// H:M or H:M:S at p, one or two digits each.
bool ReadClock(const char*& p, Fields& fields) {
    if (!ReadShort(p, fields.nHour) || *p != ':') {
        return false;
    }
    ++p;
    if (!ReadShort(p, fields.nMinute)) {
        return false;
    }
    if (*p == ':') {
        ++p;
        if (!ReadShort(p, fields.nSecond)) {
            return false;
        }
    }
    fields.bTime = true;
    return true;
}

// The date at p, up to what follows it: Y/M/D or Y/M with '/' or '-'. A date with its year
// last is told apart, so that it can be refused as such.
TypedTimeStatus ReadDate(const char*& p, Fields& fields) {
    const int nYearDigits = ReadNumber(p, fields.nYear);
    const char chSeparator = *p;
    if (chSeparator != '/' && chSeparator != '-') {
        return TypedTimeStatus::Unreadable;
    }
    ++p;
    if (nYearDigits == 1 || nYearDigits == 2) {
        // D/M/Y or M/D/Y: which is which cannot be told from the text alone.
        int nSecond = 0;
        int nThird = 0;
        if (ReadShort(p, nSecond) && *p == chSeparator) {
            ++p;
            if (ReadNumber(p, nThird) == 4) {
                return TypedTimeStatus::DayMonthOrder;
            }
        }
        return TypedTimeStatus::Unreadable;
    }
    if (nYearDigits != 4 || !ReadShort(p, fields.nMonth)) {
        return TypedTimeStatus::Unreadable;
    }
    if (*p == chSeparator) {
        ++p;
        if (!ReadShort(p, fields.nDay)) {
            return TypedTimeStatus::Unreadable;
        }
    } else if (*p != '\0') {
        return TypedTimeStatus::Unreadable;  // a month alone ends the text
    }
    fields.bDate = true;
    return TypedTimeStatus::Read;
}

TypedTimeStatus ReadFields(const std::string& str, Fields& fields) {
    const char* p = str.c_str();
    if (!IsDigit(*p)) {
        return TypedTimeStatus::Unreadable;
    }
    const char* pAfterNumber = p;
    while (IsDigit(*pAfterNumber)) {
        ++pAfterNumber;
    }
    if (*pAfterNumber == ':') {
        if (!ReadClock(p, fields)) {
            return TypedTimeStatus::Unreadable;
        }
    } else {
        const TypedTimeStatus status = ReadDate(p, fields);
        if (status != TypedTimeStatus::Read) {
            return status;
        }
        const bool bT = (*p == 'T' || *p == 't') && IsDigit(p[1]);
        const bool bSpace = *p == ' ';
        const char* pClock = p + 1;
        while (bSpace && *pClock == ' ') {
            ++pClock;
        }
        if ((bT || bSpace) && IsDigit(*pClock)) {
            p = pClock;
            if (!ReadClock(p, fields)) {
                return TypedTimeStatus::Unreadable;
            }
        }
    }
    if (*p == '\0') {
        return TypedTimeStatus::Read;
    }
    return IsZone(p) ? TypedTimeStatus::Zoned : TypedTimeStatus::Unreadable;
}

bool InRange(const Fields& f) {
    if (f.bDate &&
        (f.nMonth < 1 || f.nMonth > 12 || f.nDay < 1 || f.nDay > DaysInMonth(f.nYear, f.nMonth))) {
        return false;
    }
    return f.nHour <= 23 && f.nMinute <= 59 && f.nSecond <= 59;
}

}  // namespace

TypedTime ReadTypedTime(const char* pszText, std::optional<uint32_t> nDayOf) {
    TypedTime typed;
    Fields fields;
    typed.status = ReadFields(AsciiOf(pszText != nullptr ? pszText : ""), fields);
    if (typed.status != TypedTimeStatus::Read) {
        return typed;
    }
    if (!InRange(fields) || (!fields.bDate && !nDayOf)) {
        typed.status = TypedTimeStatus::Unreadable;
        return typed;
    }
    const int64_t nDay = fields.bDate ? DaysSince1970(fields.nYear, fields.nMonth, fields.nDay)
                                      : *nDayOf / kSecondsPerDay;
    const int64_t nSeconds =
        nDay * kSecondsPerDay + fields.nHour * 3600 + fields.nMinute * 60 + fields.nSecond;
    if (nSeconds > kLastCalendarSecond) {
        typed.bPastEnd = true;
    } else if (nSeconds > 0) {
        typed.nSeconds = static_cast<uint32_t>(nSeconds);
    }
    return typed;
}
