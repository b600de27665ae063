#include "chart/TimeTicks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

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
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Civil CivilFromSeconds(int64_t t) {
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

std::string Format(int64_t t, int fields) {
    const Civil c = CivilFromSeconds(t);
    char text[32];
    static const char* const kFormats[] = {"%04lld", "%04lld/%02d", "%04lld/%02d/%02d",
                                           "%04lld/%02d/%02d %02d:%02d",
                                           "%04lld/%02d/%02d %02d:%02d:%02d"};
    std::snprintf(text, sizeof text, kFormats[fields], static_cast<long long>(c.year), c.month,
                  c.day, c.hour, c.minute, c.second);
    return text;
}

enum Unit { kSeconds, kMonths };

struct Step {
    Unit unit;
    int64_t size;  // seconds or months
    int fields;    // how much of the date text the labels show
};

constexpr Step kSteps[] = {
    {kSeconds, 1, 4},     {kSeconds, 2, 4},     {kSeconds, 5, 4},      {kSeconds, 10, 4},
    {kSeconds, 15, 4},    {kSeconds, 30, 4},    {kSeconds, 60, 3},     {kSeconds, 120, 3},
    {kSeconds, 300, 3},   {kSeconds, 600, 3},   {kSeconds, 900, 3},    {kSeconds, 1800, 3},
    {kSeconds, 3600, 3},  {kSeconds, 7200, 3},  {kSeconds, 10800, 3},  {kSeconds, 21600, 3},
    {kSeconds, 43200, 3}, {kSeconds, 86400, 2}, {kSeconds, 172800, 2}, {kSeconds, 432000, 2},
    {kMonths, 1, 1},      {kMonths, 2, 1},      {kMonths, 3, 1},       {kMonths, 6, 1},
    {kMonths, 12, 0},     {kMonths, 24, 0},     {kMonths, 60, 0},      {kMonths, 120, 0},
    {kMonths, 240, 0},    {kMonths, 600, 0},    {kMonths, 1200, 0},
};

// Approximate length, only to choose the step.
double Seconds(const Step& step) {
    return step.unit == kSeconds ? static_cast<double>(step.size) : step.size * 2629746.0;
}

}  // namespace

std::vector<TimeTick> MakeTimeTicks(double from, double to, int maxTicks) {
    std::vector<TimeTick> ticks;
    if (!(to > from) || maxTicks < 1) {
        return ticks;
    }
    const Step* step = &kSteps[std::size(kSteps) - 1];
    for (const Step& s : kSteps) {
        if ((to - from) / Seconds(s) + 1 <= maxTicks) {
            step = &s;
            break;
        }
    }
    if (step->unit == kSeconds) {
        for (int64_t t = static_cast<int64_t>(std::ceil(from / step->size)) * step->size; t <= to;
             t += step->size) {
            ticks.push_back({static_cast<double>(t), Format(t, step->fields)});
        }
        return ticks;
    }
    // Months counted from year 0, started at a multiple of the step.
    const Civil c = CivilFromSeconds(static_cast<int64_t>(std::floor(from)));
    int64_t month = c.year * 12 + c.month - 1;
    month -= month % step->size;
    for (;; month += step->size) {
        const int64_t t = DaysFromCivil(month / 12, static_cast<int>(month % 12) + 1, 1) * 86400;
        if (t > to) {
            break;
        }
        if (t >= from) {
            ticks.push_back({static_cast<double>(t), Format(t, step->fields)});
        }
    }
    return ticks;
}

std::string FormatDateTime(double time) {
    return Format(static_cast<int64_t>(std::floor(time)), 4);
}
