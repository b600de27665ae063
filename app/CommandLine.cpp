#include "app/CommandLine.h"

#include <cstring>

#ifndef QUARNEL_VERSION
#define QUARNEL_VERSION "unknown"
#endif

namespace {

constexpr const char kUsage[] =
    "Usage: quarnel [Qt options] [FILE]\n"
    "       quarnel --help | --version\n"
    "\n"
    "Shows the records of the data log FILE (its kind is the letter before the last '.':\n"
    "X sample, M minute, H hour, D day log) in a window, where Fix Data repairs it.\n"
    "Without FILE the window opens empty; choose a log with its Browse button or drop\n"
    "one on it.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          take what follows as FILE, even when it begins with '-'\n"
    "\n"
    "Qt's own options (-platform, -style, -geometry, ...) are taken by Qt.\n"
    "quarnel-cli lists, checks and repairs logs from a shell without a window.\n";

bool IsOption(const CString& arg) {
    return arg.GetLength() > 1 && arg[0] == '-';
}

}  // namespace

const char* CommandLineUsage() {
    return kUsage;
}

const char* CommandLineVersion() {
    return "quarnel " QUARNEL_VERSION;
}

CommandLine ParseCommandLine(const std::vector<CString>& args) {
    CommandLine line;
    for (const CString& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
    }
    bool bFilesOnly = false;
    for (const CString& arg : args) {
        if (!bFilesOnly && arg == "--") {
            bFilesOnly = true;
        } else if (!bFilesOnly && IsOption(arg)) {
            line.action = CommandLine::Action::Error;
            line.strError = CString("unknown option ") + arg;
            return line;
        } else if (!line.strFile.IsEmpty()) {
            line.action = CommandLine::Action::Error;
            line.strError = "one FILE at most";
            return line;
        } else {
            line.strFile = arg;
        }
    }
    return line;
}
