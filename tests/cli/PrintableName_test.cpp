// Names as the companion prints them: nothing in a name may end its line, forge another, or
// steer the terminal, and a name in any language reads as given.
#include "cli/PrintableName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds PrintableName a table of byte strings and compares the results exactly. Newline and tab
// become \n and \t; other control characters, and bytes that form no valid UTF-8, become \x with
// two upper-case hex digits per byte. Printable text passes unchanged, and so does a backslash, so
// an escape in the output can look the same as one typed in the name.
TEST(PrintableName, EscapesWhatCouldBreakTheLineAndKeepsTheRest) {
    // A broken sequence costs only its own bytes: E8 followed by the three bytes of 資 prints as
    // \xE8 and then 資 whole. The CSI literals are split before "31m" because a C++ hex escape
    // takes in any hex digits that follow it.
    const struct {
        const char* name;
        const char* given;
        const char* printed;
    } cases[] = {
        {"plain", "/srv/logs/station_M.dat", "/srv/logs/station_M.dat"},
        {"backslash and quotes stay", "C:\\logs\\a 'b' \"c\"_M.dat", "C:\\logs\\a 'b' \"c\"_M.dat"},
        {"newline and tab", "a\nb\tc", "a\\nb\\tc"},
        {"carriage return", "a\rb", "a\\x0Db"},
        {"escape sequence", "\x1b[31mred", "\\x1B[31mred"},
        {"DEL", "a\x7f", "a\\x7F"},
        {"C1 control: CSI",
         "a\xc2\x9b"
         "31m",
         "a\\xC2\\x9B31m"},
        {"C1 control: NEL", "a\xc2\x85z", "a\\xC2\\x85z"},
        {"first and last C1", "\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},
        {"U+00A0 is no control", "a\xc2\xa0z", "a\xc2\xa0z"},
        {"Chinese, Greek, Cyrillic", "資料_λόγος_Журнал", "資料_λόγος_Журнал"},
        {"four-byte character", "\xf0\x9f\x93\x88_M.dat", "\xf0\x9f\x93\x88_M.dat"},
        {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"Latin-1 byte", "caf\xe9.dat", "caf\\xE9.dat"},
        {"stray continuation byte", "a\x80z", "a\\x80z"},
        {"bytes never in UTF-8", "\xc0\xc1\xf5\xff", "\\xC0\\xC1\\xF5\\xFF"},
        {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
        {"overlong four bytes", "\xf0\x80\x80\xaf", "\\xF0\\x80\\x80\\xAF"},
        {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"cut short before a byte", "\xe8\xb3z", "\\xE8\\xB3z"},
        {"cut short by the end", "a\xe8\xb3", "a\\xE8\\xB3"},
        {"lead byte then a new character", "\xe8資", "\\xE8資"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        // An expectation, not an assertion, so the rows after a failing one still run.
        EXPECT_EQ(PrintableName(c.given), c.printed) << c.name;
    }
}

}  // namespace
