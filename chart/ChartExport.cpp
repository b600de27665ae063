/*
 * Writes a range of a series' records as CSV, proposes file names beside the log, and words the
 * failure of an export. The names share one split of the log's path into folder and stem. Failure
 * texts go through chartText, with the reason from the function held in g_reasonText; until one is
 * set, the reason is the bare error number.
 */
#include "chart/ChartExport.h"

#include <cmath>
#include <cstdio>

#include "chart/TimeTicks.h"
#include "datalog/ListingWriter.h"
#include "datalog/OutputBuffer.h"

namespace {

// The folder part of a path, separator included, and the file name without its last suffix.
std::pair<std::string_view, std::string_view> folderAndStem(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = path.substr(nameAt);
    const size_t dot = name.rfind('.');
    // A leading dot is no suffix: ".log" stays whole, while "a.b.dat" gives "a.b".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return {path.substr(0, nameAt), name};
}

// "20240501-093015": a calendar second as a file name may carry it on every system.
std::string nameTime(double time) {
    std::string text = formatDateTime(time);  // "2024/05/01 09:30:15"
    std::string name;
    for (char c : text) {
        if (c == ' ') {
            name += '-';
        } else if (c != '/' && c != ':') {
            name += c;
        }
    }
    return name;
}

ChartReasonText g_reasonText = nullptr;

}  // namespace

int exportRecordsCsv(const LogSeries& series, size_t first, size_t end, const char* path) {
    return WriteFileWhole(path, [&](OutputBuffer& out) {
        ListingWriter writer(ListingFormat::Csv, out);
        writer.WriteHeadings();
        LogRowTexts row;
        // p counts positions in the series; fileIndex turns each into the table's record index. An
        // end past the series stops at its size.
        for (size_t p = first; p < end && p < series.size(); ++p) {
            series.table()->FormatRow(series.fileIndex(p), row);
            writer.AddRow(row.pszTexts);
        }
        return out.Flush() ? 0 : out.Error();
    });
}

std::string proposedPictureName(std::string_view logPath, std::string_view suffix) {
    const auto [folder, stem] = folderAndStem(logPath);
    return std::string(folder) + std::string(stem) + '.' + std::string(suffix);
}

// With to = 100.5 the last second is 101 - 1 = 100; the max keeps a view shorter than a second
// from ending before it starts.
std::string proposedExportName(std::string_view logPath, double from, double to) {
    const auto [folder, stem] = folderAndStem(logPath);
    // The view holds [from, to): its last second is the one before to.
    const double last = std::max(from, std::ceil(to) - 1);
    return std::string(folder) + std::string(stem) + '_' + nameTime(from) + '_' + nameTime(last) +
           ".csv";
}

void setChartReasonText(ChartReasonText reasonText) {
    g_reasonText = reasonText;
}

// pattern with each %1, %2 ... put in by its argument.
std::string chartText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "%1" gives index 0. "%0" or "%%" wraps round to a huge index, so it is copied as it
        // stands, like "%3" with two arguments. Inserted text is not scanned again, so a path
        // holding "%2" stays intact.
        const size_t n = i + 1 < pattern.size() && pattern[i] == '%'
                             ? static_cast<size_t>(pattern[i + 1] - '1')
                             : args.size();
        if (n < args.size()) {
            text += args.begin()[n];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string chartReasonText(int error) {
    if (g_reasonText) {
        return g_reasonText(error);
    }
    return chartText(charttext::kSystemError, {std::to_string(error)});
}

std::string chartExportFailureText(std::string_view path, int error) {
    // The temporary reason string lives until the full expression ends, so its view stays valid
    // while chartText copies it.
    return chartText(charttext::kExportFailed, {path, chartReasonText(error)});
}
