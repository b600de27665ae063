// Process-wide services of the original platform: the version.
#pragma once

#include "platform/os/Types.h"

// Low byte: major version, second byte: minor version. The program only asks whether the
// major version is 5 or more, which it always is here.
DWORD GetVersion();
