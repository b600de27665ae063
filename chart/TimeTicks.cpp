/*
 * Chooses calendar-aligned ticks for a time axis and writes their labels. makeTimeTicks walks
 * kSteps from fine to coarse, takes the first step whose labels fit, has addTicks generate the
 * times, drops labels that would overrun the ends and only then hands out contexts. Times are
 * whole seconds counted from 1970-01-01 with no time zone applied; the civil-date helpers turn
 * them into fields and back. Nothing is kept between calls.
 */
#include "chart/TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

struct Civil {
    int64_t year;
    int month;  // 1 to 12
    int day;
    int hour, minute, second;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar and back
// (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day last and makes the month lengths a
    // fixed pattern. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Civil civilFromSeconds(int64_t t) {
    // Rounds down for times before 1970 too, so that secs stays within 0 to 86399: t = -1 gives
    // day -1 and second 86399, which is 1969/12/31 23:59:59.
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    const int64_t secs = t - days * 86400;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2),
            m,
            d,
            static_cast<int>(secs / 3600),
            static_cast<int>(secs / 60 % 60),
            static_cast<int>(secs % 60)};
}

// Counts the days between the first of this month and the first of the next, so leap years need no
// case of their own; December looks to January of the following year.
int daysInMonth(int64_t year, int month) {
    const int64_t next =
        month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
    return static_cast<int>(next - DaysFromCivil(year, month, 1));
}

// The pieces of "YYYY/MM/DD hh:mm:ss" that labels are made of.
enum class Fields { Year, YearMonth, MonthDay, Date, HourMinute, Time };

std::string format(int64_t t, Fields fields) {
    const Civil c = civilFromSeconds(t);
    const long long y = c.year;
    char text[32];
    switch (fields) {
        case Fields::Year:
            std::snprintf(text, sizeof text, "%04lld", y);
            break;
        case Fields::YearMonth:
            std::snprintf(text, sizeof text, "%04lld/%02d", y, c.month);
            break;
        case Fields::MonthDay:
            std::snprintf(text, sizeof text, "%02d/%02d", c.month, c.day);
            break;
        case Fields::Date:
            std::snprintf(text, sizeof text, "%04lld/%02d/%02d", y, c.month, c.day);
            break;
        case Fields::HourMinute:
            std::snprintf(text, sizeof text, "%02d:%02d", c.hour, c.minute);
            break;
        case Fields::Time:
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
            break;
    }
    return text;
}

enum class Unit { Seconds, Days, Months };

struct Step {
    Unit unit;
    int64_t size;  // seconds, days of a month, or months
    Fields label;
    bool context;  // whether the fields above the label's go under the ticks
};

// Must stay ordered from finest to coarsest, because makeTimeTicks stops at the first step that
// fits and falls back on the last. Each size in seconds divides a day evenly, so those ticks fall
// on midnight as well.
constexpr Step kSteps[] = {
    {Unit::Seconds, 1, Fields::Time, true},
    {Unit::Seconds, 2, Fields::Time, true},
    {Unit::Seconds, 5, Fields::Time, true},
    {Unit::Seconds, 10, Fields::Time, true},
    {Unit::Seconds, 15, Fields::Time, true},
    {Unit::Seconds, 30, Fields::Time, true},
    {Unit::Seconds, 60, Fields::HourMinute, true},
    {Unit::Seconds, 120, Fields::HourMinute, true},
    {Unit::Seconds, 300, Fields::HourMinute, true},
    {Unit::Seconds, 600, Fields::HourMinute, true},
    {Unit::Seconds, 900, Fields::HourMinute, true},
    {Unit::Seconds, 1800, Fields::HourMinute, true},
    {Unit::Seconds, 3600, Fields::HourMinute, true},
    {Unit::Seconds, 7200, Fields::HourMinute, true},
    {Unit::Seconds, 10800, Fields::HourMinute, true},
    {Unit::Seconds, 21600, Fields::HourMinute, true},
    {Unit::Seconds, 43200, Fields::HourMinute, true},
    {Unit::Days, 1, Fields::MonthDay, true},
    {Unit::Days, 2, Fields::MonthDay, true},
    {Unit::Days, 5, Fields::MonthDay, true},
    {Unit::Days, 10, Fields::MonthDay, true},
    {Unit::Days, 15, Fields::MonthDay, true},
    {Unit::Months, 1, Fields::YearMonth, false},
    {Unit::Months, 2, Fields::YearMonth, false},
    {Unit::Months, 3, Fields::YearMonth, false},
    {Unit::Months, 6, Fields::YearMonth, false},
    {Unit::Months, 12, Fields::Year, false},
    {Unit::Months, 24, Fields::Year, false},
    {Unit::Months, 60, Fields::Year, false},
    {Unit::Months, 120, Fields::Year, false},
    {Unit::Months, 240, Fields::Year, false},
    {Unit::Months, 600, Fields::Year, false},
    {Unit::Months, 1200, Fields::Year, false},
};

// Digits of space kept between two labels.
constexpr int kGapDigits = 4;

// Characters in each label; the array follows the order of Fields and must change with it.
int lengthOf(Fields fields) {
    static const int kLengths[] = {4, 7, 5, 10, 5, 8};
    return kLengths[static_cast<int>(fields)];
}

// Meaningful only for steps whose context flag is set: month and day lack just the year, times of
// day lack the whole date.
Fields contextOf(Fields label) {
    return label == Fields::MonthDay ? Fields::Year : Fields::Date;
}

// The shortest distance between two ticks of the step, in seconds.
double shortestSeconds(const Step& step) {
    switch (step.unit) {
        case Unit::Seconds:
            return static_cast<double>(step.size);
        case Unit::Days:
            return step.size * 86400.0;
        case Unit::Months:
            break;
    }
    // Takes the shortest case, a 28-day February or years of 365 days, so that labels which fit
    // here fit between any two ticks.
    return (step.size < 12 ? step.size * 28.0 : step.size / 12 * 365.0) * 86400;
}

// The ticks of step in [from, to], labels only.
void addTicks(const Step& step, double from, double to, std::vector<TimeTick>& ticks) {
    auto add = [&](int64_t t) {
        ticks.push_back({static_cast<double>(t), format(t, step.label), {}});
    };
    switch (step.unit) {
        case Unit::Seconds:
            // Starts at the first multiple of the step not before from: with from = 100 and a step
            // of 60, ceil(1.67) * 60 = 120.
            for (int64_t t = static_cast<int64_t>(std::ceil(from / step.size)) * step.size; t <= to;
                 t += step.size) {
                add(t);
            }
            return;
        case Unit::Days:
        case Unit::Months:
            break;
    }
    // Months counted from year 0, started at a multiple of the step; days counted in each
    // month from its first, leaving out those too near the next month's first.
    const Civil c = civilFromSeconds(static_cast<int64_t>(std::floor(from)));
    // January of year 0 is month 0, so May 2024 is 24292. A step of 3 months takes off the
    // remainder 1 and starts at April; a step of 24 takes off 4 and starts at January 2024. Ticks
    // that this puts before from are skipped below.
    int64_t month = c.year * 12 + c.month - 1;
    if (step.unit == Unit::Months) {
        month -= month % step.size;
    }
    for (;; month += step.unit == Unit::Months ? step.size : 1) {
        const int64_t year = month / 12;
        const int m = static_cast<int>(month % 12) + 1;
        const int64_t first = DaysFromCivil(year, m, 1) * 86400;
        if (first > to) {
            return;
        }
        // The last day that still leaves a full step before the next month's first. With steps of
        // 5 days, a 30-day month ends at 26 and ticks on 1, 6, 11, 16, 21 and 26; with steps of 2,
        // a 31-day month leaves out the 31st. Month steps get 1, so only the first of the month is
        // ticked.
        const int lastDay =
            step.unit == Unit::Days ? daysInMonth(year, m) + 1 - static_cast<int>(step.size) : 1;
        for (int day = 1; day <= std::max(lastDay, 1); day += static_cast<int>(step.size)) {
            const int64_t t = first + (day - 1) * int64_t{86400};
            if (t > to) {
                return;
            }
            if (t >= from) {
                add(t);
            }
        }
    }
}

}  // namespace

std::vector<TimeTick> makeTimeTicks(double from, double to, int pixels, int digitPixels,
                                    int overhang) {
    std::vector<TimeTick> ticks;
    // Written as a negation so that a NaN end is turned away too.
    if (!(to > from) || pixels < 1 || digitPixels < 1) {
        return ticks;
    }
    // Every tick gets the room of the widest line it may carry, so that a context fits under
    // any tick, next to another.
    const double perSecond = pixels / (to - from);
    // Stays the choice when not even the coarsest step has room; length then also holds that
    // step's value, as the loop ends on it.
    const Step* step = &kSteps[std::size(kSteps) - 1];
    int length = 0;
    for (const Step& s : kSteps) {
        length = std::max(lengthOf(s.label), s.context ? lengthOf(contextOf(s.label)) : 0);
        // On 700 pixels for an hour with digits 7 wide, minute labels need (10 + 4) * 7 = 98
        // pixels, the date beneath being the wider line. Steps of 300 seconds are 58 pixels apart,
        // steps of 600 are 117, so 600 is taken.
        if (shortestSeconds(s) * perSecond >= (length + kGapDigits) * digitPixels) {
            step = &s;
            break;
        }
    }
    addTicks(*step, from, to, ticks);
    const double half = length * digitPixels / 2.0;
    // Runs before the contexts are assigned; otherwise a dropped first tick would take its date
    // with it. With half = 35 and an overhang of 10, a tick must lie at least 25 pixels inside
    // either end.
    std::erase_if(ticks, [&](const TimeTick& tick) {
        return (tick.time - from) * perSecond + overhang < half ||
               (to - tick.time) * perSecond + overhang < half;
    });
    if (step->context) {
        // Starts empty, which no formatted text equals, so the first remaining tick gets a
        // context.
        std::string previous;
        for (TimeTick& tick : ticks) {
            std::string text = format(static_cast<int64_t>(tick.time), contextOf(step->label));
            if (text != previous) {
                previous = text;
                tick.context = std::move(text);
            }
        }
    }
    return ticks;
}

// Rounds down rather than towards zero, so -0.5 reads 1969/12/31 23:59:59 and not the first second
// of 1970.
std::string formatDateTime(double time) {
    const int64_t t = static_cast<int64_t>(std::floor(time));
    return format(t, Fields::Date) + ' ' + format(t, Fields::Time);
}
