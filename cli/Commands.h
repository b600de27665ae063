// The three commands of quarnel-cli. Each reports per file on stdout, names the file in
// every error on stderr, and goes on with the next file after an error.
#pragma once

#include <string>
#include <vector>

#include "datalog/ListingWriter.h"
#include "datalog/LogRepair.h"

// Exit statuses shared by all commands: trouble outranks changes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitChanges = 1;  // check: some file would change under repair
inline constexpr int kExitTrouble = 2;  // a file could not be handled, or bad usage

// The version of the lines --json prints: raised when a field changes its meaning or type.
inline constexpr int kJsonFormat = 1;

struct RunOptions {
    bool bDryRun = false;  // repair: work out what it would do, write nothing
    bool bJson = false;    // a JSON object a file on stdout instead of the text lines
    int nJobs = 1;         // files worked on at once
};

int RunList(const char* pszPath, ListingFormat format);
// paths: files, and folders that stand for every log below them.
int RunCheck(const std::vector<const char*>& paths, const RunOptions& options);
int RunRepair(const std::vector<const char*>& paths, const RunOptions& options);

// What repair prints on stdout about one file, whole lines: an interrupted repair settled,
// and the counts with what became of the log; empty for a file it could not handle.
std::string RepairReportLines(const char* pszPath, const RepairReport& report);
// The line (without "quarnel-cli: " and the line end) that check and repair print on stderr
// for a file they could not handle, or that was repaired with something left to say; empty
// when there is nothing to say.
std::string RepairTroubleLine(const char* pszPath, const RepairReport& report);
// The same without the path: why, in words; empty when there is nothing to say.
std::string RepairTroubleReason(const RepairReport& report);
// The step a repair failed at, or what ended it, in the words these lines use: a step to
// follow "cannot", an event as a clause of its own. Empty for RepairStep::None.
const char* RepairStepWords(RepairStep step);

// Prints "quarnel-cli: " and the message on stderr.
void PrintError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
