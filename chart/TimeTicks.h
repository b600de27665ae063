// Tick marks of the time axis, on whole seconds, minutes, hours, days, months or years of the
// "Date time" calendar, labelled in two levels as the list writes that calendar: each tick
// its own fields ("09:30", "05/01"), and the fields above them ("2024/05/01", "2024") once,
// under the first tick and where they change.
#pragma once

#include <string>
#include <vector>

struct TimeTick {
    double time;          // calendar seconds
    std::string label;    // "09:30:15", "09:30", "05/01", "2024/05" or "2024"
    std::string context;  // "2024/05/01" or "2024" where it starts or changes; else empty
};

// Ticks inside [from, to] for an axis pixels wide whose digits are digitPixels wide: the
// finest calendar step whose labels, contexts included, keep apart. A label is centred on
// its tick and may reach overhang pixels past either end of the axis, no more.
std::vector<TimeTick> makeTimeTicks(double from, double to, int pixels, int digitPixels,
                                    int overhang);

// The full "Date time" text of a calendar second, as the list writes it.
std::string formatDateTime(double time);
