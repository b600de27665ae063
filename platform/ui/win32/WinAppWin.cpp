// The application's start and message loop on Windows.
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/System.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/WindowLink.h"

int CWinApp::Run() {
    return native::RunMessageLoop();
}

BOOL AfxLoadStockTranslations() {
    // The system's own dialogs speak the system's language.
    return FALSE;
}

ToolkitOptionsUsage AfxGetToolkitOptionsUsage() {
    return {"", ""};
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    native::StartUp();
    uiwin::Connect();
    std::setlocale(LC_ALL, "");
    // The wide command line, made UTF-8: argv holds the ANSI code page's bytes.
    std::vector<CString> arguments;
    for (const std::string& argument : os::CommandLineArguments(argc, argv)) {
        arguments.emplace_back(argument.c_str());
    }
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());  // the program's own name
    }
    return AfxRunApplication(app, std::move(arguments));
}
