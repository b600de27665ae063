// A date and time as a person types it into "Go to time", read into the calendar seconds of
// the "Date time" column (LogTable::CalendarSeconds). Forms read:
//
//   2024/3/15 10:05      2024-03-15 10:05:30      2024-03-15T10:05     (date and time)
//   2024/3/15            2024-03                                       (its first second)
//   10:05                10:05:30                                      (on a given day)
//
// Year first, always four digits; month, day, hour, minute and second with or without a
// leading zero; '/' or '-' alike but not mixed; spaces around the text are not read.
// Full-width digits and signs, as Chinese input methods give them, count as their ASCII
// twins, and the ideographic space as a space. A log's times carry no time zone, so a typed
// zone or offset is refused rather than ignored; so is a date whose day and month could be
// either way round (15/03/2024, 03/04/2024): a guess would go to the wrong day unseen.
#pragma once

#include <cstdint>
#include <optional>

enum class TypedTimeStatus {
    Read,           // nSeconds, or bPastEnd
    Unreadable,     // no form above, or a field out of range (month 13, Feb 30, 25:00)
    DayMonthOrder,  // year last: day and month could be either way round
    Zoned,          // a time zone or UTC offset was typed (Z, +08:00, UTC, GMT+8)
};

struct TypedTime {
    TypedTimeStatus status = TypedTimeStatus::Unreadable;
    // Seconds from 1970-01-01 00:00:00. A moment before 1970 reads as 0: every record is at
    // or after either.
    uint32_t nSeconds = 0;
    // Read, but after 2106-02-07 06:28:15, the last second a "Date time" can show: no record
    // is at or after it. nSeconds is then 0.
    bool bPastEnd = false;
};

// Reads pszText (UTF-8). A time alone lies on the calendar day of nDayOf (calendar seconds
// of any moment of that day); without one, a time alone is Unreadable.
TypedTime ReadTypedTime(const char* pszText, std::optional<uint32_t> nDayOf);
