// The system's boxes, file dialogs and clipboard, and what a window of the program adds to
// the class library's dialog: resizing with anchors, drops, context menus with shortcuts, a
// prompt for a line of text, and the progress of work beside the window.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {
namespace {

// Control ids of the question box, shared by the layout in AskForText and the lookups in
// QuestionProc and FitPromptText. They stay clear of IDOK (1) and IDCANCEL (2), which the two
// buttons use.
constexpr int kIdPrompt = 100;
constexpr int kIdEdit = 101;
constexpr int kIdChoices = 102;

// What the box hands back to AskForText. It lives on that function's stack while the box holds a
// pointer to it, so the box must be destroyed before the function returns. bAnswered turns true on
// OK alone; cancelling and closing leave it false.
struct Question {
    std::wstring text;
    int nChoice = 0;
    bool bAnswered = false;
};

// The box's procedure only ends the modal loop. Destroying the window is left to AskForText, which
// still holds its handle after RunModal returns.
INT_PTR CALLBACK QuestionProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* pQuestion = reinterpret_cast<Question*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            // The Question's address arrives as the creation parameter and is kept in the dialog's
            // user slot, where the messages that follow find it.
            SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
            // FALSE tells the system not to set the focus to the first control; AskForText puts it
            // in the edit field itself.
            return FALSE;
        case WM_COMMAND:
            // Controls can send WM_COMMAND before WM_INITDIALOG has stored the pointer, and then
            // there is nowhere to put an answer.
            if (pQuestion == nullptr) {
                return FALSE;
            }
            if (LOWORD(wParam) == IDOK) {
                HWND hEdit = GetDlgItem(hWnd, kIdEdit);
                // One character more than the length, for the ending zero GetWindowTextW writes;
                // the resize then cuts the string to the characters really copied.
                std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hEdit)) + 1, L'\0');
                text.resize(static_cast<size_t>(
                    GetWindowTextW(hEdit, text.data(), static_cast<int>(text.size()))));
                pQuestion->text = text;
                // The combo box exists only when AskForText was given choices; without it nChoice
                // keeps its 0, which the caller does not read.
                if (HWND hChoices = GetDlgItem(hWnd, kIdChoices)) {
                    pQuestion->nChoice =
                        static_cast<int>(SendMessageW(hChoices, CB_GETCURSEL, 0, 0));
                }
                pQuestion->bAnswered = true;
                EndModal(hWnd);
                return TRUE;
            }
            // Esc and the cancel button both come as IDCANCEL. Ending without setting bAnswered is
            // what makes AskForText return false.
            if (LOWORD(wParam) == IDCANCEL) {
                EndModal(hWnd);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndModal(hWnd);
            return TRUE;
        default:
            return FALSE;
    }
}

// The font the owner's dialog was made with, as a template names it.
std::string OwnerFace(HWND hOwner, int* pPoints) {
    *pPoints = 9;
    // Without an owner, or when the owner reports no font, the face below and 9 points are used.
    auto hFont =
        reinterpret_cast<HFONT>(hOwner != nullptr ? SendMessageW(hOwner, WM_GETFONT, 0, 0) : 0);
    LOGFONTW font{};
    if (hFont == nullptr || GetObjectW(hFont, sizeof font, &font) == 0) {
        return "新細明體";
    }
    HDC hDC = GetDC(nullptr);
    const int nDpi = GetDeviceCaps(hDC, LOGPIXELSY);
    ReleaseDC(nullptr, hDC);
    // A negative height is the character height in pixels, which converts to points: -16 at 96
    // dots per inch gives 16 * 72 / 96 = 12. A height of zero or above leaves the 9 points in
    // place.
    if (font.lfHeight < 0 && nDpi > 0) {
        *pPoints = MulDiv(-font.lfHeight, 72, nDpi);
    }
    return Narrow(font.lfFaceName);
}

// The prompt's static grows to the lines its text wraps to in its font, and what stands
// below it moves down with the box's lower edge: the template gives it room for two lines.
void FitPromptText(HWND hBox) {
    HWND hPrompt = GetDlgItem(hBox, kIdPrompt);
    if (hPrompt == nullptr) {
        return;
    }
    RECT place{};
    GetWindowRect(hPrompt, &place);
    // A RECT is two POINTs in a row, so mapping two points turns the whole rectangle from screen
    // into the box's client coordinates, the ones SetWindowPos takes for children.
    MapWindowPoints(nullptr, hBox, reinterpret_cast<POINT*>(&place), 2);
    const int nLength = GetWindowTextLengthW(hPrompt);
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hPrompt, text.data(), nLength + 1)));
    HDC hDC = GetDC(hPrompt);
    HGDIOBJ hOld =
        SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hPrompt, WM_GETFONT, 0, 0)));
    // The width is the static's own, so the text is measured with the line breaks that width
    // forces; DT_CALCRECT draws nothing and only sets the bottom edge.
    RECT needed{0, 0, place.right - place.left, 0};
    DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(hDC, hOld);
    ReleaseDC(hPrompt, hDC);
    // In pixels: a static 32 high whose text needs 48 grows by 16. Text that fits leaves the box
    // as the template made it, since nothing is ever shrunk.
    const int nGrowth = (needed.bottom - needed.top) - (place.bottom - place.top);
    if (nGrowth <= 0) {
        return;
    }
    SetWindowPos(hPrompt, nullptr, 0, 0, place.right - place.left, needed.bottom - needed.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The moves keep the z-order (SWP_NOZORDER), so walking the siblings by GW_HWNDNEXT stays
    // valid while they are being moved.
    for (HWND hChild = GetWindow(hBox, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(hChild, &r);
        MapWindowPoints(nullptr, hBox, reinterpret_cast<POINT*>(&r), 2);
        // Compared with the static's old bottom edge, taken before it grew; the controls below
        // have not moved yet, so the new edge could miss some of them.
        if (hChild != hPrompt && r.top >= place.bottom) {
            SetWindowPos(hChild, nullptr, r.left, r.top + nGrowth, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT frame{};
    GetWindowRect(hBox, &frame);
    SetWindowPos(hBox, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + nGrowth,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "Ctrl+Shift+X", "F3", "Shift+F8": the key and its modifiers.
Shortcut ParseShortcut(const std::string& text) {
    // Each part between plus signs either sets a modifier or the key. A part that matches nothing
    // is ignored, so an empty text returns the Shortcut as it was default made.
    Shortcut key;
    size_t nStart = 0;
    // The limit includes the size itself: after "Ctrl+" the start equals the length, the last part
    // is empty, and the loop ends at the break.
    while (nStart <= text.size()) {
        size_t nPlus = text.find('+', nStart);
        if (nPlus == nStart && nPlus + 1 == text.size()) {
            nPlus = std::string::npos;  // "Ctrl++"
        }
        const std::string part =
            text.substr(nStart, nPlus == std::string::npos ? std::string::npos : nPlus - nStart);
        if (part == "Ctrl") {
            key.bCtrl = true;
        } else if (part == "Shift") {
            key.bShift = true;
        } else if (part == "Alt") {
            key.bAlt = true;
        } else if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
            // Virtual-key codes of letters and digits equal their ASCII capitals, so "x" and "X"
            // both give 'X'. This test comes before the function keys, which makes a lone "F" the
            // letter.
            key.vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(part[0])));
        } else if (part.size() >= 2 && part[0] == 'F' &&
                   std::isdigit(static_cast<unsigned char>(part[1]))) {
            // The function keys' codes follow one another: "F3" gives VK_F1 + 3 - 1, which is
            // VK_F3.
            key.vk = VK_F1 + static_cast<UINT>(std::stoi(part.substr(1))) - 1;
        } else if (part == "Del" || part == "Delete") {
            key.vk = VK_DELETE;
        } else if (part == "Esc" || part == "Escape") {
            key.vk = VK_ESCAPE;
        }
        if (nPlus == std::string::npos) {
            break;
        }
        nStart = nPlus + 1;
    }
    return key;
}

}  // namespace

// Returns the id of the button pressed, as MessageBoxW gives it; nType is passed through
// unchanged.
int ShowMessageBox(Window hOwner, const char* pszText, const char* pszCaption, uint32_t nType) {
    HWND hWnd = H(hOwner);
    if (hWnd != nullptr) {
        // The box disables its owner while it is up, so the top-level window is given rather than
        // a control inside it.
        hWnd = GetAncestor(hWnd, GA_ROOT);
    }
    return MessageBoxW(hWnd, Widen(pszText).c_str(), Widen(pszCaption).c_str(), nType);
}

// On cancel or failure the answer has no paths and keeps the filter index that was asked for, so a
// caller tells a choice by the paths not being empty.
FileAnswer RunFileDialog(const FileRequest& request) {
    FileAnswer answer{{}, request.nFilterIndex};
    // Name and pattern pairs, each string ended by a zero and the list by one more:
    // "Text\0*.txt\0\0".
    std::wstring filter;
    for (const auto& [name, patterns] : request.filters) {
        filter += Widen(name);
        filter += L'\0';
        filter += Widen(patterns);
        filter += L'\0';
    }
    filter += L'\0';
    // Room for many names, as a multiple selection returns them all in this one buffer. The
    // initial file name is copied in first, cut if needed so that the last character stays zero.
    std::wstring buffer(32768, L'\0');
    const std::wstring initial = Widen(request.initialFile);
    wmemcpy(buffer.data(), initial.c_str(), std::min(initial.size(), buffer.size() - 1));
    // The record below holds bare pointers, so these strings need names that last until the dialog
    // returns; a temporary would be gone before the call.
    const std::wstring title = Widen(request.title);
    const std::wstring dir = Widen(request.initialDir);
    const std::wstring defExt = Widen(request.defaultExtension);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.hOwner != nullptr ? GetAncestor(H(request.hOwner), GA_ROOT) : nullptr;
    // A null pointer, not an empty string, tells the dialog that an option was not given; the
    // folder, title and extension below follow the same rule.
    ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = request.nFilterIndex;
    ofn.lpstrFile = buffer.data();
    // Counted in characters, not bytes.
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    // The hook and template of the record are not carried over; the explorer look always.
    ofn.Flags = (request.nFlags & ~static_cast<DWORD>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                                                      OFN_ENABLETEMPLATEHANDLE)) |
                OFN_EXPLORER;
    const BOOL bChosen = request.bOpen ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    if (!bChosen) {
        return answer;
    }
    answer.nFilterIndex = ofn.nFilterIndex;
    // One path, or the folder and then the names, each ended by a zero.
    const wchar_t* p = buffer.c_str();
    // With several files chosen the buffer reads "C:\docs\0a.txt\0b.txt\0\0": first is the folder,
    // and the loop below makes C:\docs\a.txt and C:\docs\b.txt. A zero right after the first
    // string means that string is the full path.
    const std::wstring first = p;
    p += first.size() + 1;
    if (*p == L'\0') {
        answer.paths.push_back(Narrow(first.c_str()));
        return answer;
    }
    while (*p != L'\0') {
        std::wstring name = p;
        p += name.size() + 1;
        std::wstring path = first;
        // A drive's root comes with its backslash already, as in "C:\", and must not get a second
        // one.
        if (!path.empty() && path.back() != L'\\') {
            path += L'\\';
        }
        answer.paths.push_back(Narrow((path + name).c_str()));
    }
    return answer;
}

// Empty when the system cannot name the folder.
std::string DocumentsFolder() {
    PWSTR pszFolder = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &pszFolder))) {
        folder = Narrow(pszFolder);
    }
    // The path is allocated by the system and freed here on success and failure alike; freeing a
    // null pointer does nothing.
    CoTaskMemFree(pszFolder);
    return folder;
}

bool SetClipboardText(const std::string& utf8) {
    // Lines end in CR LF on the clipboard, as programs that paste expect.
    std::wstring wide;
    const std::wstring text = Widen(utf8);
    // A guess at the carriage returns to be added, one for every sixteen characters; a text with
    // more line ends only costs a reallocation.
    wide.reserve(text.size() + text.size() / 16 + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a line feed without a carriage return before it gets one: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc", so text already in the right form is not doubled.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) {
            wide += L'\r';
        }
        wide += text[i];
    }
    // The clipboard wants movable global memory. It is filled before the clipboard is opened,
    // which keeps the time other programs are shut out short.
    HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (hMemory == nullptr) {
        return false;
    }
    auto* pText = static_cast<wchar_t*>(GlobalLock(hMemory));
    wmemcpy(pText, wide.c_str(), wide.size() + 1);
    GlobalUnlock(hMemory);
    bool bOpened = false;
    // Another program may hold the clipboard a moment.
    for (int nTry = 0; nTry < 10 && !bOpened; ++nTry) {
        bOpened = OpenClipboard(nullptr) != FALSE;
        if (!bOpened) {
            Sleep(20);
        }
    }
    if (!bOpened) {
        GlobalFree(hMemory);
        return false;
    }
    EmptyClipboard();
    const bool bSet = SetClipboardData(CF_UNICODETEXT, hMemory) != nullptr;
    CloseClipboard();
    // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
    // after a failure it is still ours.
    if (!bSet) {
        GlobalFree(hMemory);
    }
    return bSet;
}

// text and nChoice go in as the first values and come out as the answer. Both are left untouched
// when the box is cancelled or cannot be made, and nChoice also when there are no choices.
bool AskForText(Window hOwner, const std::string& title, const std::string& prompt,
                std::string& text, const std::vector<std::string>& choices, int& nChoice) {
    HWND hOwnerRoot = hOwner != nullptr ? GetAncestor(H(hOwner), GA_ROOT) : nullptr;
    DialogLayout layout{};
    // No WS_VISIBLE here: the box must stay hidden until the choices are filled in and
    // FitPromptText has settled its height.
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | 0x40 /* DS_SETFONT */;
    layout.caption = title;
    int nPoints = 9;
    layout.typeface = OwnerFace(hOwnerRoot, &nPoints);
    layout.pointSize = static_cast<uint16_t>(nPoints);
    layout.charset = DEFAULT_CHARSET;
    constexpr int16_t kWidth = 240;
    // The layout is in dialog units and y runs down the box: prompt at 7, edit at 31, choices at
    // 49 when there are any, buttons at 53 or 71. The height is then 74 or 92.
    int16_t y = 7;
    layout.controls.push_back(DialogControl{kIdPrompt, "Static", prompt, 0, 7, y, kWidth - 14, 20,
                                            WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0});
    y += 24;
    layout.controls.push_back(
        DialogControl{kIdEdit, "Edit", text, 0, 7, y, kWidth - 14, 14,
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 0});
    y += 18;
    if (!choices.empty()) {
        // A combo box's height includes its dropped list, so 120 is mostly the list; the closed
        // field takes only the 18 units that y advances.
        layout.controls.push_back(DialogControl{
            kIdChoices, "ComboBox", "", 0, 7, y, kWidth - 14, 120,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0});
        y += 18;
    }
    y += 4;
    // The buttons span 126 to 176 and 183 to 233, which leaves 7 units between them and 7 to the
    // right edge, the margin the other controls have.
    layout.controls.push_back(DialogControl{IDOK, "Button", "確定", 0, kWidth - 114, y, 50, 14,
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                            0, 0});
    layout.controls.push_back(DialogControl{IDCANCEL, "Button", "取消", 0, kWidth - 57, y, 50, 14,
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                                            0});
    layout.cx = kWidth;
    layout.cy = static_cast<int16_t>(y + 21);

    Question question;
    HWND hBox =
        CreateDialogFrom(layout, hOwnerRoot, &QuestionProc, reinterpret_cast<LPARAM>(&question));
    if (hBox == nullptr) {
        return false;
    }
    // A template carries no list items, so they are added once the window exists. The box is only
    // there when choices is not empty, which keeps nLast at 0 or more for the clamp: with three
    // choices, -1 selects the first and 9 the last.
    if (HWND hChoices = GetDlgItem(hBox, kIdChoices)) {
        for (const std::string& choice : choices) {
            SendMessageW(hChoices, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Widen(choice).c_str()));
        }
        const int nLast = static_cast<int>(choices.size()) - 1;
        SendMessageW(hChoices, CB_SETCURSEL, std::clamp(nChoice, 0, nLast), 0);
    }
    FitPromptText(hBox);
    ShowDialog(hBox);
    HWND hEdit = GetDlgItem(hBox, kIdEdit);
    ::SetFocus(hEdit);
    // Selects the whole text, so typing replaces the suggestion at once.
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    RunModal(hBox);
    // The answer was copied into question on OK, so the controls are no longer needed; from here
    // on nothing points at question.
    DestroyWindow(hBox);
    if (!question.bAnswered) {
        return false;
    }
    text = Narrow(question.text.c_str());
    if (!choices.empty()) {
        nChoice = question.nChoice;
    }
    return true;
}

// To be called once the controls stand where the layout put them: the present client size and
// control places become the base the anchors count from, and the present size the smallest
// allowed.
bool EnableResizing(Window hDialog, const std::vector<Anchor>& anchors) {
    HWND hWnd = H(hDialog);
    WindowState* pState = Subclass(hWnd);
    if (pState == nullptr) {
        return false;
    }
    RECT frame{}, client{};
    GetWindowRect(hWnd, &frame);
    GetClientRect(hWnd, &client);
    pState->minTrack = SIZE{frame.right - frame.left, frame.bottom - frame.top};
    pState->firstClient = SIZE{client.right, client.bottom};
    pState->anchors.clear();
    for (const Anchor& anchor : anchors) {
        HWND hControl = GetDlgItem(hWnd, anchor.nID);
        // An anchor for a control this dialog does not have is passed over, so one list can serve
        // dialogs that differ a little.
        if (hControl == nullptr) {
            continue;
        }
        RECT r{};
        GetWindowRect(hControl, &r);
        MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&r), 2);
        // The place is kept in client coordinates beside firstClient, so both can be compared with
        // a later client size.
        pState->anchors.push_back({hControl, r, anchor.nEdges});
    }
    const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
    SetWindowLongW(hWnd, GWL_STYLE, style | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    // The frame grows by the sizing border; the client area keeps its size.
    AdjustWindowRectEx(&client, style | WS_THICKFRAME, FALSE, GetWindowLongW(hWnd, GWL_EXSTYLE));
    // AdjustWindowRectEx turned the client rectangle into an outer one whose left and top may be
    // negative, hence the differences. SWP_FRAMECHANGED makes the system apply the new style,
    // which it otherwise keeps cached.
    SetWindowPos(hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Measured again because the frame is now wider; this outer size is the one that goes with the
    // original client area.
    GetWindowRect(hWnd, &frame);
    pState->minTrack = SIZE{frame.right - frame.left, frame.bottom - frame.top};
    // Set last, when the anchors, the first client size and the minimum are all filled in.
    pState->bResizable = true;
    return true;
}

bool AcceptDrops(Window hWnd) {
    if (Subclass(H(hWnd)) == nullptr) {
        return false;
    }
    DragAcceptFiles(H(hWnd), TRUE);
    return true;
}

// Replaces the control's earlier menu. Both the control and its top-level window need a state: the
// first keeps the entries, the second a list of the controls that have menus.
bool SetContextMenu(Window hControl, const std::vector<MenuEntry>& entries) {
    HWND hWnd = H(hControl);
    WindowState* pState = Subclass(hWnd);
    HWND hRoot = hWnd != nullptr ? GetAncestor(hWnd, GA_ROOT) : nullptr;
    WindowState* pRoot = Subclass(hRoot);
    if (pState == nullptr || pRoot == nullptr) {
        return false;
    }
    pState->menu = entries;
    pState->shortcuts.clear();
    for (const MenuEntry& entry : entries) {
        // One shortcut for each entry, even an empty one, so that the same index finds an entry
        // and its shortcut.
        pState->shortcuts.push_back(entry.shortcut.empty() ? Shortcut{}
                                                           : ParseShortcut(entry.shortcut));
    }
    // A control given a new menu is already in the root's list and is not added twice.
    if (std::find(pRoot->menuControls.begin(), pRoot->menuControls.end(), hWnd) ==
        pRoot->menuControls.end()) {
        pRoot->menuControls.push_back(hWnd);
    }
    return true;
}

// Keeps a question to be asked by command id; a later call replaces the earlier one, and setting a
// new menu leaves it in place.
bool SetContextMenuCheck(Window hControl, std::function<bool(uint32_t nID)> canRun) {
    WindowState* pState = Subclass(H(hControl));
    if (pState == nullptr) {
        return false;
    }
    pState->canRun = std::move(canRun);
    return true;
}

void SetBusyCursor(bool bBusy) {
    SetBusy(bBusy);
}

// The panel is a child of the list's parent, not of the list, centred over the list's place. The
// caller gets its handle for SetProgress; a list without a parent gives null.
Window CreateProgressPanel(Window hPlace, const char* pszWhat) {
    HWND hList = H(hPlace);
    HWND hDialog = GetParent(hList);
    if (hDialog == nullptr) {
        return nullptr;
    }
    RECT place{};
    GetWindowRect(hList, &place);
    MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&place), 2);
    const int nPlaceWidth = place.right - place.left;
    // Lengths at 96 dots per inch, scaled to the dialog's.
    const auto px = [hDialog](int nAt96) { return Scaled(hDialog, nAt96); };
    // Three fifths of the list, but at least 240 scaled pixels where the list is that wide. At 96
    // dots per inch a list of 600 gives 360, one of 300 gives 240, and one of 200 gives its full
    // 200.
    const int nWidth = std::max(nPlaceWidth * 3 / 5, std::min(nPlaceWidth, px(240)));
    HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(hDialog, WM_GETFONT, 0, 0));
    HDC hDC = GetDC(hDialog);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    SelectObject(hDC, hOld);
    ReleaseDC(hDialog, hDC);
    const int nLine = metrics.tmHeight;
    // Room for the label, the bar and about a line below them: with a line of 16 at 96 dots per
    // inch the height is 64, the label starting at 6 and the bar at 26.
    const int nHeight = 3 * nLine + px(16);
    // The list leaves the panel's pixels to it while it is there.
    SetWindowLongW(hList, GWL_STYLE, GetWindowLongW(hList, GWL_STYLE) | WS_CLIPSIBLINGS);
    HWND hPanel = CreateWindowExW(WS_EX_DLGMODALFRAME, WC_STATICW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  place.left + (nPlaceWidth - nWidth) / 2,
                                  place.top + (place.bottom - place.top - nHeight) / 2, nWidth,
                                  nHeight, hDialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hPanel == nullptr) {
        return nullptr;
    }
    // The panel and the list are siblings that overlap, so the panel has to be above it to be
    // seen.
    SetWindowPos(hPanel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND hLabel = CreateWindowExW(
        0, WC_STATICW, Widen(pszWhat).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, px(8),
        px(6), nWidth - px(20), nLine, hPanel, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hLabel, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    // The bar's id, 1, is how SetProgress finds it again from the panel's handle alone.
    HWND hBar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_MARQUEE, px(8),
                                nLine + px(10), nWidth - px(20), nLine, hPanel,
                                reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
    // Moving until the work says how far it is.
    SendMessageW(hBar, PBM_SETMARQUEE, TRUE, 30);
    // Paints at once, without waiting for the message loop, which may not turn again soon if work
    // starts on this thread.
    UpdateWindow(hPanel);
    return hPanel;
}

// Progress in thousandths. A negative value means the extent is still unknown and leaves the bar
// as it is.
void SetProgress(Window hPanel, int nPermille) {
    HWND hBar = GetDlgItem(H(hPanel), 1);
    if (hBar == nullptr || nPermille < 0) {
        return;
    }
    const LONG style = GetWindowLongW(hBar, GWL_STYLE);
    // Only the first known value finds the marquee style; it stops the animation, drops the style
    // and sets the range to 0 to 1000. Later calls go straight to the position, where 1200 would
    // be held at 1000.
    if ((style & PBS_MARQUEE) != 0) {
        SendMessageW(hBar, PBM_SETMARQUEE, FALSE, 0);
        SetWindowLongW(hBar, GWL_STYLE, style & ~PBS_MARQUEE);
        SendMessageW(hBar, PBM_SETRANGE32, 0, 1000);
    }
    SendMessageW(hBar, PBM_SETPOS, std::clamp(nPermille, 0, 1000), 0);
}

// Disables the buttons of the whole top-level window except the one that cancels, and returns
// those it changed, to be handed to EnableAgain when the work ends.
std::vector<Window> DisableCommands(Window hPlace, int nCancelId) {
    // The callback is a plain function pointer and can capture nothing, so what it reads and fills
    // travels through its LPARAM.
    struct Walk {
        int nCancelId;
        std::vector<Window> disabled;
    } walk{nCancelId, {}};
    HWND hRoot = GetAncestor(H(hPlace), GA_ROOT);
    if (hRoot == nullptr) {
        return {};
    }
    EnumChildWindows(
        hRoot,
        [](HWND hChild, LPARAM lParam) -> BOOL {
            auto* pWalk = reinterpret_cast<Walk*>(lParam);
            wchar_t szClass[32];
            GetClassNameW(hChild, szClass, static_cast<int>(std::size(szClass)));
            // Buttons already disabled are left out of the list, or EnableAgain would enable some
            // that were off before the work. Check boxes and radio buttons are of this class too
            // and are disabled with the rest.
            if (lstrcmpiW(szClass, WC_BUTTONW) == 0 && IsWindowEnabled(hChild) &&
                GetDlgCtrlID(hChild) != pWalk->nCancelId) {
                EnableWindow(hChild, FALSE);
                pWalk->disabled.push_back(hChild);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    wchar_t szClass[32];
    GetClassNameW(H(hPlace), szClass, static_cast<int>(std::size(szClass)));
    // A list view's header is no button, so its clicks are turned off separately.
    if (lstrcmpiW(szClass, WC_LISTVIEWW) == 0) {
        EnableHeaderClicks(hPlace, false);
    }
    return walk.disabled;
}

// Undoes DisableCommands, given the list it returned and the same place.
void EnableAgain(const std::vector<Window>& windows, Window hPlace) {
    for (Window hWnd : windows) {
        // A window may have been destroyed while the work ran, so each handle is checked before
        // use, and the list's own below.
        if (::IsWindow(H(hWnd))) {
            EnableWindow(H(hWnd), TRUE);
        }
    }
    if (::IsWindow(H(hPlace))) {
        wchar_t szClass[32];
        GetClassNameW(H(hPlace), szClass, static_cast<int>(std::size(szClass)));
        if (lstrcmpiW(szClass, WC_LISTVIEWW) == 0) {
            EnableHeaderClicks(hPlace, true);
        }
    }
}

}  // namespace native
