// What the window tells the user after a Browse, a Fix Data or an export: the text of
// the message box (from the string table) and its icon. An empty text means nothing to
// say.
#pragma once

#include "datalog/LogRepair.h"
#include "datalog/LogTable.h"
#include "platform/ui/String.h"

struct Outcome {
    CString strText;  // empty: say nothing
    UINT nIcon = 0;   // MB_ICONINFORMATION, MB_ICONWARNING or MB_ICONERROR
};

// A count with its thousands grouped ("1,000,000"), so that large ones read at a glance.
CString GroupedCount(long long nCount);

// The reason of a file error (errno) in words.
CString ReasonText(int nError);

// A repair's step, or what ended it, in the window's words; empty for RepairStep::None and
// for a code these words do not reach.
CString RepairStepText(RepairStep step);

// After a listing of pszPath: why it failed, that the log changed while it was read, or the
// notice of trailing bytes it ignored.
Outcome ListingOutcome(const LogOpen& result, LPCSTR pszPath);

// After a repair of pszPath: what it did, or why it did nothing.
Outcome RepairOutcome(const RepairReport& report, LPCSTR pszPath);

// A repair that left the file at its path changed, so the list must be filled again.
bool RepairChangedTheLog(const RepairReport& report);
