// What `quarnel-cli list --csv` writes for a log, as lines, to hold a chart's export
// against.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalog/ListingWriter.h"
#include "datalog/LogListing.h"
#include "datalog/OutputBuffer.h"

// The companion's CSV lines of a log: the heading, then one line per record in file order,
// each with its line end.
inline std::vector<std::string> companionCsvLines(const std::string& log) {
    std::string text;
    {
        OutputBuffer out(text);
        ListingWriter writer(ListingFormat::Csv, out);
        EXPECT_EQ(ListLogRecords(log.c_str(), writer).status, LogOpenStatus::Read);
        EXPECT_TRUE(out.Flush());
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end + 1 - at));
        at = end + 1;
    }
    return lines;
}
