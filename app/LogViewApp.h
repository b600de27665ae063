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

    DECLARE_MESSAGE_MAP()
};

// The one application object, made before the program's main runs.
extern CLogViewApp theApp;
