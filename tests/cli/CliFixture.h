// Runs quarnel-cli as a child process and collects what it printed and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/datalog/LogFixture.h"

struct CliRun {
    int nExit = -1;  // the exit status, or -1 when the program did not exit normally
    std::string strOut;
    std::string strErr;
};

struct CliOptions {
    std::string strStdoutPath;     // where stdout goes instead of being captured, e.g. /dev/full
    long nFileSizeLimit = -1;      // RLIMIT_FSIZE in bytes: writes beyond it fail as on a full disk
    std::string strWorkDir;        // the child's working directory, when not the test's
    long nAddressSpaceLimit = -1;  // RLIMIT_AS in bytes: allocations beyond it fail
    int nUid = -1;                 // run as this user and group (needs root)
    // Linux's too: stdout onto this descriptor (a pipe's end) instead of a capture file; the
    // child asking to be traced (ptrace) before it starts; and what the test does while the
    // child runs, before it is waited for, told the child's process id.
    int nStdoutFd = -1;
    bool bTraced = false;
    bool bOwnJob = false;  // in a process group of its own, as a shell's job
    std::function<void(int nPid)> onStarted;

    static CliOptions StdoutTo(std::string path) {
        CliOptions o;
        o.strStdoutPath = std::move(path);
        return o;
    }
    static CliOptions FileSizeLimit(long nBytes) {
        CliOptions o;
        o.nFileSizeLimit = nBytes;
        return o;
    }
    static CliOptions InDirectory(std::string dir) {
        CliOptions o;
        o.strWorkDir = std::move(dir);
        return o;
    }
};

// Runs the program at pszProgram with the arguments, in the C.UTF-8 locale so that
// messages read the same everywhere. Output is captured through files in scratch.
CliRun RunProgram(const char* pszProgram, const std::vector<std::string>& args,
                  const TempDir& scratch, const CliOptions& options = {});

inline CliRun RunCli(const std::vector<std::string>& args, const TempDir& scratch,
                     const CliOptions& options = {}) {
    return RunProgram(QUARNEL_CLI_PATH, args, scratch, options);
}

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> Lines(const std::string& text);
