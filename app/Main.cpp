// The program's entry: hands the resources to the class library and runs the
// application object (theApp, LogViewApp.cpp) as the library does.

#include <cstdio>
#include <cstdlib>

#include <vector>

#include "app/CommandLine.h"
#include "app/LogViewApp.h"
#include "platform/os/Memory.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "res/Resources.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is read before anything needs a display: --help and --version need
    // none, and a wrong line is told as such wherever it is run.
    const std::vector<CString> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
    // Without a display Qt would stop with an error about its platform plugin.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "quarnel: no display to open its window on; run it in a desktop session, "
                     "or under a virtual one: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    // A year of one-second samples makes Qt keep tens of millions of rows' positions; their
    // first touch costs several times less on huge pages.
    os::StartWithHugePageAllocator(argv);
    AfxSetResourceHandle(&QuarnelResources());
    // Naming the application object links it in from the program's library.
    return &theApp == AfxGetApp() ? AfxWinMain(argc, argv) : 1;
}
