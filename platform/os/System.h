// Process-wide services of the original platform: the version, the command line, users.
#pragma once

#include <cstdint>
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

// The login name of the user nUser, or the number as text where the system has no name for
// it, for the words that name whose file is in a repair's way. Empty on Windows, whose
// owners are security identifiers rather than numbers: the caller then says "another user".
std::string UserName(uint32_t nUser);

// How many processors this process may use: those of its affinity, and on Linux no more than
// its control groups' processor quotas (cpu.max) allow; at least 1.
int UsableProcessors();
#ifndef _WIN32
// The same for a process of nAffinity processors, its groups and quotas read from a copy of
// the system's files under pszRoot ("" for the real ones): pszRoot + "/proc/self/cgroup" and
// pszRoot + "/sys/fs/cgroup/GROUP/cpu.max".
int UsableProcessorsUnder(const char* pszRoot, int nAffinity);
#endif

// Lets the process hold as many open files as its hard limit allows, for work that holds a
// folder and a log for each of many files at once. Nothing on Windows, which has no such
// limit on handles.
void AllowManyOpenFiles();

// Marks this process as one of Quarnel's programs at work until it ends, however it ends, so
// that the Windows installer and uninstaller, which look for the mark, leave the programs and
// their folder alone meanwhile: the named mutex kRunningMark in the session's namespace,
// which the window and the companion make (never own) as they start. Nothing elsewhere.
void MarkProgramRunning();
#ifdef _WIN32
inline constexpr wchar_t kRunningMark[] = L"Local\\Quarnel.Running";
#endif

}  // namespace os
