// The program's entry: hands the resources to the class library and runs the
// application object (theApp, LogViewApp.cpp) as the library does.

#include <cstdio>
#include <cstdlib>

#include <vector>

#include "app/CommandLine.h"
#include "app/LogViewApp.h"
#include "platform/os/Memory.h"
#include "platform/os/System.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "res/Resources.h"

#ifndef _WIN32
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace
#endif

int main(int argc, char** argv) {
    // An uninstall waits while the window is open: it would take away the program under it.
    os::MarkProgramRunning();
    // The command line is read before anything needs a display: --help and --version need
    // none, and a wrong line is told as such wherever it is run.
    std::vector<CString> args;
    const std::vector<std::string> arguments = os::CommandLineArguments(argc, argv);
    for (size_t i = 1; i < arguments.size(); ++i) {
        args.emplace_back(arguments[i].c_str());
    }
    const CommandLine line = ParseCommandLine(WithoutQtOptions(args));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(CommandLineUsage(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::Version:
            std::puts(CommandLineVersion());
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "quarnel: %s\nTry 'quarnel --help' for its usage.\n",
                         line.strError.GetString());
            return kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
#ifndef _WIN32
    // Without a display Qt would stop with an error about its platform plugin.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "quarnel: no display to open its window on; run it in a desktop session, "
                     "or under a virtual one: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
#endif
    // A year of one-second samples makes Qt keep tens of millions of rows' positions; their
    // first touch costs several times less on huge pages.
    os::StartWithHugePageAllocator(argv);
    AfxSetResourceHandle(&QuarnelResources());
    // Naming the application object links it in from the program's library.
    return &theApp == AfxGetApp() ? AfxWinMain(argc, argv) : 1;
}
