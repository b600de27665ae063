// CWinApp: the one application object. The program defines a single global
// object of a class derived from it; AfxWinMain (called by the program's main)
// starts the window system, runs InitInstance and, when that gives TRUE, the
// message loop until the last window closes.
#pragma once

#include "platform/ui/String.h"
#include "platform/ui/UiTypes.h"

class CWnd;

// The command the original platform's F1 key sends; the application's default
// help does nothing here, since the program has no help file.
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp {
public:
    // lpszAppName: the application's name, or nullptr for none.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop; gives the exit code.
    virtual int Run();
    virtual int ExitInstance();

    // The program's icon resource, or nullptr.
    HICON LoadIcon(UINT nIDResource) const;

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName;

protected:
    // Stand-in for the three-dimensional control look, which every control
    // here has already: it changes nothing and always succeeds.
    BOOL Enable3dControlsStatic();
    void OnHelp();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Hosting of OLE controls in dialogs; no dialog here holds one, so this
// changes nothing.
void AfxEnableControlContainer();

// The class library's entry: gives the program's exit status.
int AfxWinMain(int argc, char** argv);
