// CLogViewApp: the application object. It runs the main dialog modally and
// ends the program when the dialog closes.
#pragma once

#include "platform/ui/WinApp.h"

class CLogViewApp : public CWinApp {
public:
    CLogViewApp();

    // Runs the main dialog; always FALSE, so the program ends with the dialog
    // and no message loop of its own is entered.
    BOOL InitInstance() override;
    // 0, or kExitUsage after a command line that could not be run.
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()

private:
    int m_nExitCode = 0;
};

// The one application object, made before the program's main runs.
extern CLogViewApp theApp;
