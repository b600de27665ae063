// CWinApp: the one application object. The program defines a single global
// object of a class derived from it; AfxWinMain (called by the program's main)
// starts the window system, runs InitInstance and, when that gives TRUE, the
// message loop until the last window closes.
//
// The application has a message map of command entries (ON_COMMAND); a
// command that no dialog handles is offered to it last.
#pragma once

#include <vector>

#include "platform/ui/MessageMap.h"
#include "platform/ui/Object.h"
#include "platform/ui/String.h"
#include "platform/ui/UiTypes.h"

class CWnd;

// The command of the F1 key in the program's window; the application's default
// help does nothing, since the program has no help file.
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CObject {
public:
    // lpszAppName: the application's name, or nullptr for none.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    // The message loop; gives the exit code.
    virtual int Run();
    virtual int ExitInstance();

    // The program's icon resource, or nullptr.
    HICON LoadIcon(UINT nIDResource) const;

    // Runs the map's entry for command nID with notification nCode; TRUE when
    // there is one.
    BOOL OnCmdMsg(UINT nID, UINT nCode);

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName;
    // The desktop entry's name without ".desktop", so that the desktop matches the
    // window to its launcher; none when null.
    LPCSTR m_pszDesktopId = nullptr;
    // The command line's arguments after the program's name, once the toolkit has taken
    // its own options (Qt's -platform, -style, ... on Linux); set by AfxWinMain before
    // InitInstance.
    std::vector<CString> m_arguments;

protected:
    // Stand-in for the three-dimensional control look, which every control
    // here has already: it changes nothing and always succeeds.
    BOOL Enable3dControlsStatic();
    void OnHelp();

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Hosting of OLE controls in dialogs; no dialog here holds one, so this
// changes nothing.
void AfxEnableControlContainer();

// Loads the toolkit's own translations for the language of the resources handed over, so
// that the stock dialogs (file dialog, message box buttons) speak it; FALSE when there are
// none. On Linux these are Qt's; on Windows the system's dialogs speak the system's
// language, and there is nothing to load (FALSE). AfxWinMain calls it; a test that makes
// its own QApplication may too.
BOOL AfxLoadStockTranslations();

// The toolkit's own options on the program's command line, for its usage text: their place
// in the synopsis ("[Qt options] ") and a line about them, each with what follows it. Both
// are empty on Windows, where the toolkit takes none.
struct ToolkitOptionsUsage {
    LPCSTR pszSynopsis;
    LPCSTR pszNote;
};
ToolkitOptionsUsage AfxGetToolkitOptionsUsage();

// The class library's entry: gives the program's exit status.
int AfxWinMain(int argc, char** argv);

// The part of AfxWinMain that is the same whatever stands below it, once the backend is
// up: the arguments (the program's name left out), InitInstance, the message loop and
// ExitInstance. Gives the program's exit status.
int AfxRunApplication(CWinApp* app, std::vector<CString> arguments);
