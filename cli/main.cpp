// quarnel-cli: lists, checks and repairs data logs from a shell, with the window's rules.
//
//   quarnel-cli list [--csv] FILE
//   quarnel-cli check FILE...
//   quarnel-cli repair [--dry-run] FILE...

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "datalog/LogFormat.h"
#include "platform/os/Signals.h"
#include "platform/os/System.h"

namespace {

constexpr const char kUsage[] =
    "usage: quarnel-cli list [--csv] FILE\n"
    "       quarnel-cli check FILE...\n"
    "       quarnel-cli repair [--dry-run] FILE...\n"
    "       quarnel-cli --help | --version\n";

constexpr const char kHelp[] =
    "\n"
    "Lists, checks and repairs data logs (.dat files of fixed-size records whose kind is\n"
    "the letter before the '.': X sample, M minute, H hour, D day log).\n"
    "\n"
    "  list FILE      the column headings, then the seven texts of every record in file\n"
    "                 order, as the window shows them, separated by tabs; the kind letter\n"
    "                 is the one before the last '.' of the path\n"
    "    --csv        RFC 4180 CSV instead of tabs\n"
    "  check FILE...  per file: kind, records, trailing bytes, records out of time order,\n"
    "                 repeated times (records a repair drops) and times off their period\n"
    "  repair FILE... the window's Fix Data: records in time order, summary times moved to\n"
    "                 the start of their minute, hour or day, one record per time; the\n"
    "                 former file is kept as FILE.bak. The kind letter is the one before\n"
    "                 the first '.' of the file's name\n"
    "    --dry-run    report what the repair would do, write nothing\n"
    "\n"
    "Exit status: 0 done; 1 check found a file that a repair would change; 2 a file could\n"
    "not be handled or was repaired with a warning (the others still are), the log changed\n"
    "while list read it, standard output closed (the files after it are left untouched),\n"
    "or the command line is wrong.\n";

int UsageError(const char* pszFormat, const char* pszArg) {
    std::fputs("quarnel-cli: ", stderr);
    std::fprintf(stderr, pszFormat, pszArg);
    std::fputc('\n', stderr);
    std::fputs(kUsage, stderr);
    return kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");  // error texts in the user's language
    InitTimeBase();
    os::UseBinaryStandardStreams();
#ifdef SIGPIPE
    // A reader that goes away (`| head`) makes the next write fail instead of ending the
    // program between two files without a word: the commands say so and stop there.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> args = os::CommandLineArguments(argc, argv);

    // Options may stand anywhere; "--" ends them, for file names that begin with '-'.
    const char* pszCommand = nullptr;
    std::vector<const char*> files;
    bool bCsv = false;
    bool bDryRun = false;
    bool bOptionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const char* pszArg = args[i].c_str();
        if (!bOptionsEnded && pszArg[0] == '-' && pszArg[1] != '\0') {
            if (std::strcmp(pszArg, "--") == 0) {
                bOptionsEnded = true;
            } else if (std::strcmp(pszArg, "--help") == 0 || std::strcmp(pszArg, "-h") == 0) {
                std::fputs(kUsage, stdout);
                std::fputs(kHelp, stdout);
                return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
            } else if (std::strcmp(pszArg, "--version") == 0) {
                std::puts("quarnel-cli " QUARNEL_VERSION);
                return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
            } else if (std::strcmp(pszArg, "--csv") == 0) {
                bCsv = true;
            } else if (std::strcmp(pszArg, "--dry-run") == 0) {
                bDryRun = true;
            } else {
                return UsageError("unknown option %s", pszArg);
            }
        } else if (!pszCommand) {
            pszCommand = pszArg;
        } else {
            files.push_back(pszArg);
        }
    }

    if (!pszCommand) {
        return UsageError("%s", "no command given");
    }
    const bool bList = std::strcmp(pszCommand, "list") == 0;
    const bool bCheck = std::strcmp(pszCommand, "check") == 0;
    const bool bRepair = std::strcmp(pszCommand, "repair") == 0;
    if (!bList && !bCheck && !bRepair) {
        return UsageError("unknown command %s", pszCommand);
    }
    if (bCsv && !bList) {
        return UsageError("%s", "--csv belongs to list");
    }
    if (bDryRun && !bRepair) {
        return UsageError("%s", "--dry-run belongs to repair");
    }
    if (files.empty()) {
        return UsageError("%s: no file given", pszCommand);
    }
    if (bList) {
        if (files.size() != 1) {
            return UsageError("%s", "list takes one file");
        }
        return RunList(files[0], bCsv ? ListingFormat::Csv : ListingFormat::Tabs);
    }
    if (bCheck) {
        return RunCheck(files);
    }
    // Ctrl+C, a hang-up or a kill in the middle of a repair finishes or rolls back its step.
    os::CatchStopRequests();
    return RunRepair(files, bDryRun);
}
