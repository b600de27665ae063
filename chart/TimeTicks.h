// Tick marks of the time axis: on whole years, months, days, hours, minutes or seconds of
// the "Date time" calendar, labelled with the leading part of its "YYYY/MM/DD hh:mm:ss" text
// that the step needs.
#pragma once

#include <string>
#include <vector>

struct TimeTick {
    double time;  // calendar seconds
    std::string label;
};

// Ticks inside [from, to], at most maxTicks of them (at least one step is always chosen).
std::vector<TimeTick> MakeTimeTicks(double from, double to, int maxTicks);

// The full "Date time" text of a calendar second, as the list writes it.
std::string FormatDateTime(double time);
