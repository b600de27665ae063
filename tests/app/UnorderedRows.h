// The rows the window lists for the tests' minute log out of order (a time off its minute,
// a repeat): 1000000020, 1000000000 and 1000000020 again, with their status and values.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::vector<std::string>> kUnorderedRows = {
    {"1000000020", "2001/09/08 17:47:00", "00 0 0  ", "      1.00", "      1.50", "      0.50",
     "      1.00"},
    {"1000000000", "2001/09/08 17:46:40", "03 1 1 X", "      1.50", "      2.25", "     -0.50",
     "  12345.68"},
    {"1000000020", "2001/09/08 17:47:00", "01 0 0  ", "      3.00", "      3.00", "      3.00",
     "      3.00"},
};
