// The way into the chart window for the main dialog: no Qt types, so the dialog's code
// stays as it is shaped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "datalog/LogTable.h"

// Opens the chart of pTable for owner (one chart window per owner), or brings the owner's
// chart to the front; nothing is read from disk, pszPath only names the chart (its title and
// the proposed names of saved pictures). The chart holds the table as long as it shows it.
// The table already shown keeps its view. onRecordClicked gets the index in the table of a
// record clicked in the chart. False when pTable is null, or when there is no memory for
// the chart: a message box has said so.
bool ShowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable,
                  std::function<void(int64_t nRecord)> onRecordClicked);

// Brings the owner's chart window, if it has one, to pTable, now listed from pszPath,
// without raising it; closes it when nothing is listed (pTable null, pszPath null or empty)
// or there is no memory for the chart. A chart left open never shows another log than the
// list's.
void FollowLogChart(const void* owner, const char* pszPath, std::shared_ptr<const LogTable> pTable);

// Points the owner's chart, if it has one, at the record at nRecord in its table (the list's
// current row): the record's point stays highlighted until another record is shown, and a
// point outside the view is brought into it at the same zoom. The chart is not raised.
// Nothing for no chart, or an index outside the table.
void ShowRecordInLogChart(const void* owner, int64_t nRecord);

// Closes the owner's chart window, if it has one.
void CloseLogChart(const void* owner);

// How the charts word a file error (an errno) in their messages: the caller's reasons, so
// that a chart says what the window that opened it says. Kept for every chart from then on.
void SetLogChartReasonText(std::string (*pfnReasonText)(int nError));
