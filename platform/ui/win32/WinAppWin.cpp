// The application's start and message loop on Windows.
#include <clocale>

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

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    native::StartUp();
    uiwin::Connect();
    std::setlocale(LC_ALL, "");
    // The wide command line, made UTF-8: argv holds the ANSI code page's bytes.
    const std::vector<std::string> arguments = os::CommandLineArguments(argc, argv);
    app->m_arguments.clear();
    for (size_t i = 1; i < arguments.size(); ++i) {
        app->m_arguments.emplace_back(arguments[i].c_str());
    }
    if (!app->InitInstance()) {
        const int code = app->ExitInstance();
        app->m_pMainWnd = nullptr;
        return code;
    }
    app->Run();
    const int code = app->ExitInstance();
    app->m_pMainWnd = nullptr;
    return code;
}
