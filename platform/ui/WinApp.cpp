// The application object and its command map, whatever runs its message loop.
#include "platform/ui/WinApp.h"

#include <utility>

#include "platform/ui/Icon.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) {
    // The object constructed last is the one AfxGetApp gives.
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

int AfxRunApplication(CWinApp* app, std::vector<CString> arguments) {
    app->m_arguments = std::move(arguments);
    // ExitInstance runs even when InitInstance gives FALSE, and its result, not Run's, becomes the
    // exit status.
    if (app->InitInstance()) {
        app->Run();
    }
    const int code = app->ExitInstance();
    app->m_pMainWnd = nullptr;
    return code;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return AfxLoadIcon(nIDResource);
}

BOOL CWinApp::Enable3dControlsStatic() {
    return TRUE;
}

void CWinApp::OnHelp() {}

BOOL CWinApp::OnCmdMsg(UINT nID, UINT nCode) {
    // Walks from the most derived map towards the base, so a derived class's entry hides a base
    // entry for the same command and code.
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const MessageMapEntry* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
            if (entry->nMessage == WM_COMMAND && entry->nCode == nCode && entry->nID == nID) {
                LRESULT result = 0;
                // The first match ends the search and the thunk's answer is passed on, even FALSE.
                // The zero lParam says that no control sent the command; the LRESULT is dropped.
                return entry->pfnThunk(
                    this, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0, &result);
            }
        }
    }
    return FALSE;
}

const MessageMap* CWinApp::GetThisMessageMap() {
    // The entry with message 0 stops the scan of the entries, and the null base stops the walk
    // over the maps.
    static const MessageMapEntry entries[] = {{0, 0, 0, FALSE, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWinApp::GetMessageMap() const {
    return GetThisMessageMap();
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

void AfxEnableControlContainer() {}
