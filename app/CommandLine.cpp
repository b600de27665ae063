/*
 * Turns the program's arguments into an action, a file name or an error, and supplies the help and
 * version texts. WithoutQtOptions drops the options Qt consumes, because ParseCommandLine knows
 * none of them and would refuse them as unknown. Neither function prints or keeps state; the
 * outcome travels in the returned value.
 */
#include "app/CommandLine.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/ui/WinApp.h"

#ifndef QUARNEL_VERSION
#define QUARNEL_VERSION "unknown"
#endif

namespace {

// The usage around the toolkit's options (AfxGetToolkitOptionsUsage).
constexpr const char kUsageStart[] = "Usage: quarnel ";
constexpr const char kUsageRest[] =
    "[FILE]\n"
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
    "\n";
constexpr const char kUsageEnd[] =
    "quarnel-cli lists, checks and repairs logs from a shell without a window.\n";

// Qt's own options, as QGuiApplication and QApplication take them out of the line (with
// one dash or two); those of the first list take the next argument as their value.
constexpr const char* kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                               "platformtheme",   "plugin",
                                               "qwindowgeometry", "geometry",
                                               "qwindowicon",     "icon",
                                               "qwindowtitle",    "title",
                                               "display",         "name",
                                               "session",         "style",
                                               "stylesheet"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "testability",
                                    "nograb",  "dograb",      "sync"};
constexpr const char* kQtOptionsWithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};

// A lone "-" is too short and passes as a file name. "--" does count as an option here, so it has
// to be tested for first.
bool IsOption(const CString& arg) {
    return arg.GetLength() > 1 && arg[0] == '-';
}

}  // namespace

const char* CommandLineUsage() {
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid. The pieces are joined without separators: a synopsis that is not empty has to end
    // with its own space.
    static const std::string usage = [] {
        const ToolkitOptionsUsage toolkit = AfxGetToolkitOptionsUsage();
        return std::string(kUsageStart) + toolkit.pszSynopsis + kUsageRest + toolkit.pszNote +
               kUsageEnd;
    }();
    return usage.c_str();
}

const char* CommandLineVersion() {
    return "quarnel " QUARNEL_VERSION;
}

std::vector<CString> WithoutQtOptions(const std::vector<CString>& args) {
    std::vector<CString> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const char* psz = args[i].GetString();
        if (std::strcmp(psz, "--") == 0) {
            // The "--" is kept with what follows it, since ParseCommandLine still needs it to read
            // a later "-x" as a file.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const char* pszName = psz[0] == '-' ? psz + (psz[1] == '-' ? 2 : 1) : nullptr;
        bool bQt = false;
        if (pszName) {
            for (const char* option : kQtOptionsWithValue) {
                // An option at the end of the line has no value to take, so it stays in the result
                // and ParseCommandLine reports it as unknown. Otherwise the value goes too,
                // whatever it looks like: "-style -- a.dat" leaves only "a.dat".
                if (std::strcmp(pszName, option) == 0 && i + 1 < args.size()) {
                    bQt = true;
                    ++i;  // its value
                }
            }
            for (const char* flag : kQtFlags) {
                bQt = bQt || std::strcmp(pszName, flag) == 0;
            }
            for (const char* prefix : kQtOptionsWithEquals) {
                // "-style=x" carries its value itself, so the next argument is not skipped.
                bQt = bQt || std::strncmp(pszName, prefix, std::strlen(prefix)) == 0;
            }
        }
        if (!bQt) {
            rest.push_back(args[i]);
        }
    }
    return rest;
}

CommandLine ParseCommandLine(const std::vector<CString>& args) {
    CommandLine line;
    // This first pass lets help and version win over errors that stand earlier: "--bad --help"
    // gives Help, while "-- --help" leaves the name to the second pass.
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
        // Only the first "--" is a separator; a second one is taken as the file name.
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
            // An empty argument leaves strFile empty, so a later name is still accepted.
            line.strFile = arg;
        }
    }
    return line;
}
