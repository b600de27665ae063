// The way into the chart window for the main dialog: no Qt types, so the dialog's code
// stays as it is shaped.
#pragma once

#include <cstdint>
#include <functional>

// Opens the chart of the log at pszPath for owner (one chart window per owner), or brings
// the owner's chart to the front, reading the log again when it is another path or the
// file changed. onRecordClicked gets the index in the file of a record clicked in the
// chart. False when the log could not be read: a message box has said why.
bool ShowLogChart(const void* owner, const char* pszPath,
                  std::function<void(int64_t nRecord)> onRecordClicked);

// Brings the owner's chart window, if it has one, to the log now listed at pszPath, read
// anew, without raising it; closes it when nothing is listed (pszPath null or empty) or the
// log cannot be read. A chart left open never shows another log than the list's.
void FollowLogChart(const void* owner, const char* pszPath);

// Closes the owner's chart window, if it has one.
void CloseLogChart(const void* owner);
