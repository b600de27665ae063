#include "app/LogViewApp.h"

#include "app/LogViewDialog.h"

BEGIN_MESSAGE_MAP(CLogViewApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CLogViewApp theApp;

CLogViewApp::CLogViewApp() : CWinApp(nullptr) {}

BOOL CLogViewApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControlsStatic();

    CLogViewDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog goes with this function; nothing may refer to it afterwards.
    m_pMainWnd = nullptr;
    return FALSE;
}
