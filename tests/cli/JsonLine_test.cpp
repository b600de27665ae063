// The JSON Lines' own spelling: texts that keep to their line whatever bytes a name holds.
#include <gtest/gtest.h>

#include <string>

#include "cli/JsonLine.h"

namespace {

// Each text goes through both Text and IsValidUtf8, so the replacement of bytes and the verdict on
// them are checked on the same input.
TEST(JsonLineTest, TextsAreEscapedAndInvalidBytesReplaced) {
    struct Case {
        const char* text;
        // The expected value with its surrounding quotes, but without key or braces.
        const char* json;
        bool bValid;
    };
    // Each rejected byte gives its own U+FFFD (EF BF BD): the cut sequence E6 97 gives two, the
    // surrogate ED A0 80 three.
    const Case cases[] = {
        {"plain_M.dat", "\"plain_M.dat\"", true},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", true},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\"", true},
        {"\x01\x1b[2J\x7f", "\"\\u0001\\u001b[2J\\u007f\"", true},
        {"日志_M.dat", "\"日志_M.dat\"", true},
        {"bad\xff_M.dat", "\"bad\xEF\xBF\xBD_M.dat\"", false},
        {"cut\xe6\x97", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\"", false},            // cut short
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false},  // a surrogate
    };
    for (const Case& c : cases) {
        JsonLine line;
        line.Text("k", c.text);
        EXPECT_EQ(line.Object(), std::string("{\"k\":") + c.json + "}") << c.text;
        EXPECT_EQ(IsValidUtf8(c.text), c.bValid) << c.text;
    }
}

TEST(JsonLineTest, FieldsKeepTheirOrderAndTypes) {
    JsonLine inner;
    inner.Int("from", -5).Text("from_iso", "1969-12-31T15:59:55");
    JsonLine line;
    // Object() has no line end, so it can be nested; Line() ends in a newline, which would split
    // the outer line.
    line.Int("format", 1).Null("path_base64").Bool("changed", false).Value("gap", inner.Object());
    EXPECT_EQ(line.Line(),
              "{\"format\":1,\"path_base64\":null,\"changed\":false,"
              "\"gap\":{\"from\":-5,\"from_iso\":\"1969-12-31T15:59:55\"}}\n");
}

TEST(JsonLineTest, Base64AsTheStandardWritesIt) {
    // RFC 4648's own examples, and a byte above 0x7F.
    const char* const cases[][2] = {{"", ""},
                                    {"f", "Zg=="},
                                    {"fo", "Zm8="},
                                    {"foo", "Zm9v"},
                                    {"foob", "Zm9vYg=="},
                                    {"fooba", "Zm9vYmE="},
                                    {"foobar", "Zm9vYmFy"},
                                    {"\xff\xfe", "//4="}};
    // The last case catches sign extension: FF FE splits into 63, 63 and 56 (1110 padded with 00),
    // hence "//4=".
    for (const auto& c : cases) {
        // The length comes from a C string, so a case holding a zero byte would be cut there.
        EXPECT_EQ(Base64(c[0], std::string(c[0]).size()), c[1]) << c[0];
    }
}

}  // namespace
