// Tick marks of the value axis: whole multiples of a step of 1, 2 or 5 times a power of ten,
// labelled with just the digits the step needs; numbers too long to read that way (a float
// of 1e30, a step of a millionth) in exponent form.
#pragma once

#include <string>
#include <vector>

struct ValueTick {
    double value;
    std::string label;
};

// Ticks inside [low, high], at most maxTicks of them (at least one step is always chosen).
std::vector<ValueTick> makeValueTicks(double low, double high, int maxTicks);
