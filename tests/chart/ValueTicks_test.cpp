// The value axis reads at a glance: round steps, just the digits they need, and numbers a
// float can hold but a label cannot in exponent form.
#include "chart/ValueTicks.h"

#include <gtest/gtest.h>

namespace {

// Joins the labels with single spaces, so one string comparison checks their number, order and
// text; no ticks give an empty string, as the case with nothing to span expects.
std::string Labels(const std::vector<ValueTick>& ticks) {
    std::string text;
    for (const ValueTick& tick : ticks) {
        text += (text.empty() ? "" : " ") + tick.label;
    }
    return text;
}

TEST(ValueTicksTest, RangesGetRoundStepsAndShortLabels) {
    const struct {
        const char* name;
        // Both ends count as inside: 0 to 10 has ticks on 0 and 10, while -1.3 to 1.3 starts at
        // -1.0, the first multiple of 0.5 within it.
        double low;
        double high;
        // A ceiling, not a target: over the whole float range steps of 1e38 would need seven
        // ticks, -3e38 to 3e38, so with room for six the step is 2e38 and three remain.
        int maxTicks;
        const char* labels;
    } cases[] = {
        {"units", 0, 10, 6, "0 2 4 6 8 10"},
        {"halves around zero", -1.3, 1.3, 6, "-1.0 -0.5 0 0.5 1.0"},
        {"negative thousands", -5000, -1000, 5, "-5000 -4000 -3000 -2000 -1000"},
        {"a large value in fixed point", 1000000, 1000100, 5, "1000000 1000050 1000100"},
        {"millionths in fixed point", 0.000001, 0.000005, 5,
         "0.000001 0.000002 0.000003 0.000004 0.000005"},
        {"hundred-millionths", 1e-8, 5e-8, 5, "1e-08 2e-08 3e-08 4e-08 5e-08"},
        {"a float of 1e30", 0.99e30, 1.01e30, 5, "9.9e+29 9.95e+29 1e+30 1.005e+30 1.01e+30"},
        {"the whole float range", -3.4e38, 3.4e38, 6, "-2e+38 0 2e+38"},
        {"one tick room", 3, 97, 1, "50"},
        {"nothing to span", 5, 5, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ValueTick> ticks = makeValueTicks(c.low, c.high, c.maxTicks);
        EXPECT_EQ(Labels(ticks), c.labels);
        EXPECT_LE(ticks.size(), static_cast<size_t>(c.maxTicks));
        for (const ValueTick& tick : ticks) {
            // The slack, a billionth of the span (1e-8 for 0 to 10), lets a tick on an end of the
            // range miss it by floating-point rounding.
            EXPECT_GE(tick.value, c.low - 1e-9 * (c.high - c.low));
            EXPECT_LE(tick.value, c.high + 1e-9 * (c.high - c.low));
        }
    }
}

}  // namespace
