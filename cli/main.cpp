// quarnel-cli: lists, checks and repairs data logs from a shell, with the window's rules.
//
//   quarnel-cli list [--csv] FILE
//   quarnel-cli check [--json] [-j N] PATH...
//   quarnel-cli repair [--dry-run] [--json] [-j N] PATH...

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "datalog/LogFormat.h"
#include "platform/os/Memory.h"
#include "platform/os/Signals.h"
#include "platform/os/System.h"

namespace {

constexpr const char kUsage[] =
    "usage: quarnel-cli list [--csv] FILE\n"
    "       quarnel-cli check [--json] [-j N] PATH...\n"
    "       quarnel-cli repair [--dry-run] [--json] [-j N] PATH...\n"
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
    "  check PATH...  per file: kind, records, trailing bytes, records out of time order,\n"
    "                 repeated times (records a repair drops) and times off their period\n"
    "  repair PATH... the window's Fix Data: records in time order, summary times moved to\n"
    "                 the start of their minute, hour or day, one record per time; the\n"
    "                 former file is kept as FILE.bak. The kind letter is the one before\n"
    "                 the first '.' of the file's name\n"
    "    --dry-run    report what the repair would do, write nothing\n"
    "\n"
    "A PATH is a file or a folder. A folder stands for every log below it, in the order of\n"
    "their paths' bytes: each file whose name has the same kind letter before its first and\n"
    "its last '.' and does not end in \".bak\". Links below a folder are never followed;\n"
    "the other files there are passed over and counted in one line on standard error.\n"
    "\n"
    "  --json         check and repair: one JSON object per file and line instead of the\n"
    "                 text (format 1; the fields are listed in the manual page)\n"
    "  -j N, --jobs N check and repair: N files at a time (default: the processors this\n"
    "                 process may use); the output stays in the order of the files\n"
    "\n"
    "Exit status: 0 done; 1 check found a file that a repair would change; 2 a file could\n"
    "not be handled or was repaired with a warning (the others still are), the log changed\n"
    "while list read it, standard output closed (the files not yet begun are left\n"
    "untouched), or the command line is wrong.\n";

int UsageError(const char* pszFormat, const char* pszArg) {
    std::fputs("quarnel-cli: ", stderr);
    std::fprintf(stderr, pszFormat, pszArg);
    std::fputc('\n', stderr);
    std::fputs(kUsage, stderr);
    return kExitTrouble;
}

// "1" to "1024"; 0 for anything else.
int ParseJobs(const char* pszNumber) {
    int n = 0;
    for (const char* p = pszNumber; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 1024) {
            return 0;
        }
        n = n * 10 + (*p - '0');
    }
    return n <= 1024 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // An uninstall waits while the companion works, a long batch of repairs too: it would take
    // away the program under it.
    os::MarkProgramRunning();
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
    bool bJson = false;
    bool bDryRun = false;
    int nJobs = 0;  // not given
    bool bOptionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const char* pszArg = args[i].c_str();
        if (!bOptionsEnded && pszArg[0] == '-' && pszArg[1] != '\0') {
            const char* pszJobs = nullptr;
            if (std::strcmp(pszArg, "-j") == 0 || std::strcmp(pszArg, "--jobs") == 0) {
                if (i + 1 == args.size()) {
                    return UsageError("%s needs a number", pszArg);
                }
                pszJobs = args[++i].c_str();
            } else if (std::strncmp(pszArg, "-j", 2) == 0) {
                pszJobs = pszArg + 2;
            } else if (std::strncmp(pszArg, "--jobs=", 7) == 0) {
                pszJobs = pszArg + 7;
            }
            if (pszJobs) {
                nJobs = ParseJobs(pszJobs);
                if (nJobs == 0) {
                    return UsageError("the number of jobs must be a whole number from 1 to %s",
                                      "1024");
                }
            } else if (std::strcmp(pszArg, "--") == 0) {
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
            } else if (std::strcmp(pszArg, "--json") == 0) {
                bJson = true;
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
    if (bList && (bJson || nJobs != 0)) {
        return UsageError(
            "%s", bJson ? "--json belongs to check and repair" : "-j belongs to check and repair");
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
    RunOptions options;
    options.bDryRun = bDryRun;
    options.bJson = bJson;
    options.nJobs = nJobs != 0 ? nJobs : os::UsableProcessors();
    os::AllowManyOpenFiles();  // a held folder and a log for every file under way
    os::ShareOneHeap();        // the jobs' threads take no address space from the repairs
    if (bCheck) {
        return RunCheck(files, options);
    }
    // Ctrl+C, a hang-up or a kill in the middle of a repair finishes or rolls back its step.
    os::CatchStopRequests();
    return RunRepair(files, options);
}
