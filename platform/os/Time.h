// Calendar conversions of the original platform, in 64-bit arithmetic: no time zone,
// no daylight saving, no leap seconds, the proleptic Gregorian calendar throughout.
#pragma once

#include "platform/os/Types.h"

// Fails (FALSE) on fields out of range or a year outside 1601 to 30827.
BOOL SystemTimeToFileTime(const SYSTEMTIME* pst, FILETIME* pft);

// Fails (FALSE) when the tick count has its top bit set.
BOOL FileTimeToSystemTime(const FILETIME* pft, SYSTEMTIME* pst);
