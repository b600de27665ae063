#include "chart/ValueTicks.h"

#include <cmath>
#include <cstdio>

namespace {

// Beyond these a fixed-point label grows too long to read at a glance.
constexpr double kLargestFixed = 1e9;
constexpr int kMostDecimals = 6;

// The label of value, a whole multiple of a step whose power of ten is exponent.
std::string label(double value, int exponent) {
    char text[48];
    if (value == 0) {
        return "0";
    }
    if (std::fabs(value) < kLargestFixed && -exponent <= kMostDecimals) {
        std::snprintf(text, sizeof text, "%.*f", exponent < 0 ? -exponent : 0, value);
        return text;
    }
    // As many mantissa digits as the step needs, and no zeros after them: 8e+29, 9.5e+29, 1e+30.
    const int own = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int digits = own > exponent ? own - exponent : 0;
    std::snprintf(text, sizeof text, "%.*e", digits, value);
    std::string label = text;
    const size_t e = label.find('e');
    size_t end = e;
    while (end > 0 && label[end - 1] == '0') {
        --end;
    }
    if (end > 0 && label[end - 1] == '.') {
        --end;
    }
    return label.erase(end, e - end);
}

}  // namespace

std::vector<ValueTick> makeValueTicks(double low, double high, int maxTicks) {
    std::vector<ValueTick> ticks;
    if (!(high > low) || !std::isfinite(high - low) || maxTicks < 1) {
        return ticks;
    }
    // Counted in whole steps, so a tick at zero is 0 and never -0 or 1e-17; an end that is
    // a tick but for rounding stays one.
    constexpr double kRounding = 1e-9;
    auto firstOf = [&](double step) { return std::ceil(low / step - kRounding); };
    auto lastOf = [&](double step) { return std::floor(high / step + kRounding); };
    // The smallest step of 1, 2 or 5 times a power of ten that gives at most maxTicks.
    int exponent = static_cast<int>(std::floor(std::log10((high - low) / maxTicks)));
    double step = 0;
    while (step == 0) {
        for (int multiple : {1, 2, 5}) {
            const double s = multiple * std::pow(10.0, exponent);
            if (lastOf(s) - firstOf(s) + 1 <= maxTicks) {
                step = s;
                break;
            }
        }
        exponent += step == 0;
    }
    for (double i = firstOf(step); i <= lastOf(step); ++i) {
        const double value = i * step;
        ticks.push_back({value, label(value, exponent)});
    }
    return ticks;
}
