// Process-wide services of the original platform: the version, the command line.
#pragma once

#include <string>
#include <vector>

#include "platform/os/Types.h"

// Low byte: major version, second byte: minor version. The program only asks whether the
// major version is 5 or more, which it always is here.
DWORD GetVersion();

namespace os {

// The program's arguments in UTF-8, its own name first. On Windows they are read from the
// wide command line, since the C library's argv holds them in the ANSI code page, which
// cannot name every file.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error carry the program's bytes as they are, on Windows too, where
// the C library would otherwise turn each "\n" into "\r\n".
void UseBinaryStandardStreams();

}  // namespace os
