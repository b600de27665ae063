#include "app/LogViewApp.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/LogViewDialog.h"

BEGIN_MESSAGE_MAP(CLogViewApp, CWinApp)
// F1 asks for help; the program has no help file, so the application's help does nothing.
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CLogViewApp theApp;

CLogViewApp::CLogViewApp() : CWinApp(nullptr) {
    m_pszDesktopId = QUARNEL_APP_ID;
}

BOOL CLogViewApp::InitInstance() {
    // No dialog of the program holds an ActiveX control: nothing to host, nothing done.
    AfxEnableControlContainer();
    // Every control already has the three-dimensional look: nothing done.
    Enable3dControlsStatic();

    const CommandLine line = ParseCommandLine(m_arguments);
    if (line.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "quarnel: %s\nTry 'quarnel --help' for its usage.\n",
                     line.strError.GetString());
        m_nExitCode = kExitUsage;
        return FALSE;
    }

    CLogViewDialog dialog;
    dialog.SetStartPath(line.strFile);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog goes with this function; nothing may refer to it afterwards.
    m_pMainWnd = nullptr;
    return FALSE;
}

int CLogViewApp::ExitInstance() {
    return m_nExitCode;
}
