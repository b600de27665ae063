// Message boxes, the common file dialogs and the window additions on Windows: the class
// library's records and callbacks over the native side's calls.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowAdditions.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/WindowLink.h"

namespace {

// Translates the class library's calls into native ones: records and strings are copied into the
// native side's types, and answers are copied back. The file dialogs share one path,
// RunFileDialog, which leaves its error code per thread for CommDlgExtendedError. Drop callbacks
// live in this table by window handle: AcceptFileDrops fills it, HandleDrop looks them up, and
// ForgetDrops must run when a window goes, before its handle is used again.
std::map<HWND, std::function<void(const CString&)>>& DropTargets() {
    static std::map<HWND, std::function<void(const CString&)>> targets;
    return targets;
}

// The caller's buffer text, read no further than its declared size.
std::string BoundedText(LPCSTR buffer, DWORD size) {
    // Without a zero in the first size bytes the whole buffer is the text, so an unterminated one
    // is not overrun.
    const void* end = std::memchr(buffer, '\0', size);
    return std::string(buffer, end != nullptr ? static_cast<LPCSTR>(end) - buffer : size);
}

// For C:\a\b.txt this is 5, the index of b; a path with no slash gives 0, and one ending in a
// slash gives its length, an empty name.
size_t NameStart(const std::string& path) {
    const size_t nSlash = path.find_last_of("\\/");
    return nSlash == std::string::npos ? 0 : nSlash + 1;
}

// The result in the caller's form: one full path, or the directory and the names
// (explorer form: each ended by a zero, one more at the end; otherwise one line separated
// by spaces).
std::string ResultText(const std::vector<std::string>& paths, DWORD flags) {
    const bool multi = (flags & OFN_ALLOWMULTISELECT) != 0;
    const bool explorer = (flags & OFN_EXPLORER) != 0;
    std::string text;
    // One path takes the full-path form even when several were allowed. The list must not be empty
    // here; RunFileDialog returns before the call when it is.
    if (paths.size() == 1) {
        text = paths.front();
        text.push_back('\0');
        if (multi && explorer) {
            text.push_back('\0');
        }
        return text;
    }
    const size_t nStart = NameStart(paths.front());
    // The slash before the name is dropped, as the separator below takes its place. A slash that
    // is the whole directory (start 1) is kept, or nothing would be left of it.
    text = paths.front().substr(0, nStart > 1 ? nStart - 1 : nStart);
    for (const std::string& path : paths) {
        // In explorer form, C:\logs\a.txt and C:\logs\b.txt become C:\logs, a.txt and b.txt, each
        // with its zero, and one more zero: 21 bytes. The directory comes from the first path
        // alone.
        text.push_back(explorer ? '\0' : ' ');
        text += path.substr(NameStart(path));
    }
    text.push_back('\0');
    if (explorer) {
        text.push_back('\0');
    }
    return text;
}

// The dialogs run on the thread of their windows; each such thread has its own answer.
thread_local DWORD t_dwLastError = 0;

BOOL Refuse(DWORD dwError) {
    t_dwLastError = dwError;
    return FALSE;
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool open) {
    // Reset first, so that FALSE with a code of 0 tells a dialog without a choice from a refused
    // request.
    t_dwLastError = 0;
    // The size is checked before other fields are read, since it tells which layout the caller's
    // record has.
    if (ofn == nullptr || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 &&
                           ofn->lStructSize != OPENFILENAME_SIZE_FULL)) {
        return Refuse(CDERR_STRUCTSIZE);
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return Refuse(CDERR_INITIALIZATION);
    }
    native::FileRequest request{};
    request.bOpen = open;
    request.hOwner = ofn->hwndOwner;
    // The filter is a run of zero-ended pairs, name then pattern, closed by an empty name. Each
    // step of size plus 1 passes the text and its zero.
    for (LPCSTR p = ofn->lpstrFilter; p != nullptr && *p != '\0';) {
        std::string name = p;
        p += name.size() + 1;
        if (*p == '\0') {
            break;  // a name without its pattern ends the list
        }
        std::string patterns = p;
        p += patterns.size() + 1;
        request.filters.emplace_back(std::move(name), std::move(patterns));
    }
    request.nFilterIndex = ofn->nFilterIndex;
    // Taken before the dialog runs, because the same buffer is emptied afterwards to receive the
    // result.
    request.initialFile = BoundedText(ofn->lpstrFile, ofn->nMaxFile);
    request.initialDir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";
    request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : "";
    request.defaultExtension = ofn->lpstrDefExt != nullptr ? ofn->lpstrDefExt : "";
    request.nFlags = ofn->Flags;

    const native::FileAnswer answer = native::RunFileDialog(request);
    // Emptied before the outcome is looked at, so a cancelled or refused call does not leave the
    // proposed name looking like a choice.
    ofn->lpstrFile[0] = '\0';
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        ofn->lpstrFileTitle[0] = '\0';
    }
    if (answer.paths.empty()) {
        return FALSE;
    }
    const std::string text = ResultText(answer.paths, ofn->Flags);
    // The size includes the closing zeros: C:\a.txt has 8 characters and needs a buffer of 9, or
    // 10 with multiple selection in explorer form. A result that does not fit is refused whole,
    // not cut.
    if (text.size() > ofn->nMaxFile) {
        return Refuse(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(ofn->lpstrFile, text.data(), text.size());
    ofn->nFilterIndex = answer.nFilterIndex;
    if (answer.paths.size() == 1) {
        const std::string& path = answer.paths.front();
        const size_t nameStart = NameStart(path);
        const std::string name = path.substr(nameStart);
        const size_t dot = name.rfind('.');
        ofn->nFileOffset = static_cast<WORD>(nameStart);
        // For C:\a\b.txt the name starts at 5 and the extension at 7, just past the dot. Without a
        // dot the offset lands on the closing zero.
        ofn->nFileExtension =
            static_cast<WORD>(nameStart + (dot != std::string::npos ? dot + 1 : name.size()));
        if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
            // One byte is held back for the zero; the check above keeps the subtraction from
            // wrapping at a size of 0.
            const size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, name.data(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
    }
    return TRUE;
}

}  // namespace

namespace uiwin {

bool HandleDrop(HWND hWnd, LPCSTR pszPath) {
    auto it = DropTargets().find(hWnd);
    if (it == DropTargets().end() || pszPath == nullptr) {
        return false;
    }
    // A copy: the callback may open a log whose listing replaces the targets.
    const auto onDrop = it->second;
    onDrop(CString(pszPath));
    return true;
}

void ForgetDrops(HWND hWnd) {
    DropTargets().erase(hWnd);
}

}  // namespace uiwin

// The caption falls back from the caller's text to the application's name, then to the program's.
int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    std::string caption;
    if (lpszCaption != nullptr) {
        caption = lpszCaption;
    } else if (const CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszAppName != nullptr) {
        caption = app->m_pszAppName;
    } else {
        caption = native::ProgramName();
    }
    // Only the buttons and icons the program names; the system's answer for the button.
    const UINT nButtons = (nType & MB_TYPEMASK) == MB_YESNO ? MB_YESNO : MB_OK;
    // Of the other bits only the icon's pass; default-button and modality flags are dropped, and a
    // button set other than yes/no shows OK alone.
    return native::ShowMessageBox(m_hWnd, lpszText != nullptr ? lpszText : "", caption.c_str(),
                                  nButtons | (nType & MB_ICONMASK));
}

// Holds the calling thread's last file dialog result until that thread runs another.
DWORD CommDlgExtendedError() {
    return t_dwLastError;
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, true);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, false);
}

std::string AfxGetDocumentsFolder() {
    return native::DocumentsFolder();
}

BOOL EnableDialogResizing(CWnd& dialog, std::span<const ControlAnchor> anchors) {
    if (dialog.m_hWnd == nullptr) {
        return FALSE;
    }
    std::vector<native::Anchor> nativeAnchors;
    for (const ControlAnchor& anchor : anchors) {
        nativeAnchors.push_back(native::Anchor{anchor.nID, anchor.nEdges});
    }
    return native::EnableResizing(dialog.m_hWnd, nativeAnchors);
}

BOOL AcceptFileDrops(CWnd& window, std::function<void(const CString& strPath)> onDrop) {
    // The callback is tested before the native call, so a window does not start taking drops with
    // nothing to handle them.
    if (window.m_hWnd == nullptr || !onDrop || !native::AcceptDrops(window.m_hWnd)) {
        return FALSE;
    }
    // A second call for the same window replaces its callback.
    DropTargets()[window.m_hWnd] = std::move(onDrop);
    return TRUE;
}

BOOL SetContextMenu(CWnd& control, const std::vector<ContextMenuItem>& items) {
    if (control.m_hWnd == nullptr) {
        return FALSE;
    }
    std::vector<native::MenuEntry> entries;
    for (const ContextMenuItem& item : items) {
        entries.push_back(native::MenuEntry{item.nID, std::string(item.strText.GetString()),
                                            item.pszShortcut != nullptr ? item.pszShortcut : ""});
    }
    return native::SetContextMenu(control.m_hWnd, entries);
}

BOOL SetContextMenuCheck(CWnd& control, std::function<bool(UINT nID)> canRun) {
    if (control.m_hWnd == nullptr) {
        return FALSE;
    }
    return native::SetContextMenuCheck(control.m_hWnd, std::move(canRun));
}

BOOL AskForText(CWnd& owner, const CString& strTitle, const CString& strPrompt, CString& strText,
                const std::vector<CString>& choices, int& nChoice) {
    // Works on a copy, so strText changes only when the dialog is accepted. Unlike the calls
    // around it, this one passes a null owner handle on.
    std::string text = strText.GetString();
    std::vector<std::string> choiceTexts;
    for (const CString& choice : choices) {
        choiceTexts.emplace_back(choice.GetString());
    }
    if (!native::AskForText(owner.m_hWnd, strTitle.GetString(), strPrompt.GetString(), text,
                            choiceTexts, nChoice)) {
        return FALSE;
    }
    strText = CString(text.c_str());
    return TRUE;
}

BOOL SetListFooter(CWnd& list, const CString& strText) {
    if (list.m_hWnd == nullptr) {
        return FALSE;
    }
    native::SetFooter(list.m_hWnd, strText.GetString());
    // TRUE says only that the list had a window.
    return TRUE;
}

BOOL SetListFooterLegend(CWnd& list, const std::vector<ShadeLegendItem>& items) {
    if (list.m_hWnd == nullptr) {
        return FALSE;
    }
    std::vector<std::pair<RowShade, std::string>> legend;
    for (const ShadeLegendItem& item : items) {
        legend.emplace_back(item.shade, std::string(item.strText.GetString()));
    }
    native::SetFooterLegend(list.m_hWnd, legend);
    return TRUE;
}

BOOL SetListEmptyHint(CWnd& list, const CString& strText) {
    if (list.m_hWnd == nullptr) {
        return FALSE;
    }
    native::SetEmptyHint(list.m_hWnd, strText.GetString());
    return TRUE;
}

BOOL SetClipboardText(std::string_view text) {
    // Copied into a string because a view need not end in a zero.
    return native::SetClipboardText(std::string(text));
}
