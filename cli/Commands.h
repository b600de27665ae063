// The three commands of quarnel-cli. Each reports per file on stdout, names the file in
// every error on stderr, and goes on with the next file after an error.
#pragma once

#include <vector>

#include "datalog/ListingWriter.h"

// Exit statuses shared by all commands: trouble outranks changes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitChanges = 1;  // check: some file would change under repair
inline constexpr int kExitTrouble = 2;  // a file could not be handled, or bad usage

int RunList(const char* pszPath, ListingFormat format);
int RunCheck(const std::vector<const char*>& paths);
int RunRepair(const std::vector<const char*>& paths, bool bDryRun);

// Prints "quarnel-cli: " and the message on stderr.
void PrintError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
