/*
 * Converts between calendar fields and 64-bit counts of 100-nanosecond ticks since 1601. Both
 * directions go through a day number in a calendar whose years start in March, and kDaysTo1601
 * shifts that number to the 1601 epoch. Nothing is shared or kept between calls, and a refused
 * input leaves the output untouched.
 */
#include "platform/os/Time.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 0000-03-01 (the start of the shifted calendar below) to 1601-01-01.
constexpr int64_t kDaysTo1601 = 584'694;

// Days since 0000-03-01 of a civil date; the year starts in March so that the leap
// day comes last.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the previous shifted year: 1601-01-01 becomes year 1600, era
    // 4, day 306, giving 4 * 146097 + 306 = 584694.
    y -= m <= 2;
    const int64_t era = y / 400;  // y >= 1600 here, so no negative rounding to mend
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// Inverse of DaysFromCivil, for z not negative.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    const int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days so that the division by 365 holds; on the era's last day,
    // 146096, they give 145999 / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeapYear(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* pst, FILETIME* pft) {
    // The month is checked before DaysInMonth uses it as an index; wDayOfWeek is ignored. The year
    // limit keeps the ticks below 2^63.
    if (!pst || !pft || pst->wYear < 1601 || pst->wYear > 30827 || pst->wMonth < 1 ||
        pst->wMonth > 12 || pst->wDay < 1 || pst->wDay > DaysInMonth(pst->wYear, pst->wMonth) ||
        pst->wHour > 23 || pst->wMinute > 59 || pst->wSecond > 59 || pst->wMilliseconds > 999) {
        return FALSE;
    }
    const int64_t days = DaysFromCivil(pst->wYear, pst->wMonth, pst->wDay) - kDaysTo1601;
    const int64_t seconds =
        days * kSecondsPerDay + pst->wHour * 3600 + pst->wMinute * 60 + pst->wSecond;
    const uint64_t ticks = static_cast<uint64_t>(seconds * kTicksPerSecond) +
                           static_cast<uint64_t>(pst->wMilliseconds) * 10'000u;
    pft->dwLowDateTime = static_cast<DWORD>(ticks);
    pft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* pft, SYSTEMTIME* pst) {
    if (!pft || !pst) {
        return FALSE;
    }
    const uint64_t ticks = (static_cast<uint64_t>(pft->dwHighDateTime) << 32) | pft->dwLowDateTime;
    // Counts from 2^63 up are refused, which also keeps the year within a WORD.
    if (ticks >> 63) {
        return FALSE;
    }
    // Ticks short of a whole millisecond are dropped, so a round trip can lose up to 9999 of them.
    const int64_t totalMs = static_cast<int64_t>(ticks / 10'000u);
    const int64_t seconds = totalMs / 1000;
    const int64_t days = seconds / kSecondsPerDay;
    const int64_t secondOfDay = seconds % kSecondsPerDay;
    int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days + kDaysTo1601, y, m, d);
    pst->wYear = static_cast<WORD>(y);
    pst->wMonth = static_cast<WORD>(m);
    pst->wDay = static_cast<WORD>(d);
    // Sunday is 0, so day 0 gives 1.
    pst->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    pst->wHour = static_cast<WORD>(secondOfDay / 3600);
    pst->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    pst->wSecond = static_cast<WORD>(secondOfDay % 60);
    pst->wMilliseconds = static_cast<WORD>(totalMs % 1000);
    return TRUE;
}
