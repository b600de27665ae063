// Process-wide services of the original platform: the tick count, the version, and the
// C library's small pseudo-random generator with its original range.
#pragma once

#include "platform/os/Types.h"

// Milliseconds since an arbitrary fixed point (the system's start); wraps after 49.7 days.
DWORD GetTickCount();

// Low byte: major version, second byte: minor version. The program only asks whether the
// major version is 5 or more, which it always is here.
DWORD GetVersion();

namespace os {

inline constexpr int RAND_MAX_VALUE = 32767;

// The generator of the original C library: the same seed gives the same numbers on every
// host, each from 0 to 32767.
void srand(unsigned int seed);
int rand();

}  // namespace os
