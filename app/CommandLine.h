// The program's command line: quarnel [toolkit options] [FILE], quarnel --help,
// quarnel --version. On Linux Qt takes its own options (-platform, -style, ...) before the
// rest is read; "--" ends the options, so a file may be named "--help".
#pragma once

#include <vector>

#include "platform/ui/String.h"

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    CString strFile;   // the log to list at start; empty for none
    CString strError;  // for Error: what is wrong, in a line for stderr
};

// args: the arguments after the program's name. --help and --version win wherever they
// stand before "--", so they work before Qt has seen the line (and without a display).
CommandLine ParseCommandLine(const std::vector<CString>& args);

// args without the options that Qt takes for itself (-platform NAME, -style=NAME,
// --reverse, ...), up to "--": what ParseCommandLine reads once Qt has run, known before it
// needs a display.
std::vector<CString> WithoutQtOptions(const std::vector<CString>& args);

// The short usage that --help prints (naming the toolkit's options where it takes any),
// and the line --version prints.
const char* CommandLineUsage();
const char* CommandLineVersion();

// The exit status of a command line that cannot be run.
inline constexpr int kExitUsage = 2;
