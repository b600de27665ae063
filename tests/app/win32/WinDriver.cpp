/*
 * Drives live windows from inside the test process: it finds dialogs, message boxes and menus by
 * window class and owner, then sends or posts them the messages a mouse or keyboard would cause.
 * Steps handed to After wait in a map keyed by timer id, and RunStep takes them out when some
 * message loop of the thread dispatches the timer, a modal loop included. Actions that are sent
 * have been handled when the call returns, while posted ones still need a loop to run. Text
 * crosses the Win32 border through Widen and Narrow, so callers deal in UTF-8. Further helpers
 * read a program file's resources, change the DPI setting in the registry and start other
 * processes.
 */
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <winver.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>
#include <vector>

#include "platform/ui/win32/Native.h"
#include "tests/app/win32/WinDriver.h"

namespace windriver {
namespace {

// The steps not yet run, by the id SetTimer gave. After fills the map and RunStep empties it. The
// static is made at first use, so it exists whichever caller comes first.
std::map<UINT_PTR, std::function<void()>>& Steps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

void CALLBACK RunStep(HWND, UINT, UINT_PTR nTimer, DWORD) {
    // A timer set by SetTimer repeats until it is killed, and a step has to run once. Killing it
    // first also keeps it from firing again while the step sits in a modal loop.
    KillTimer(nullptr, nTimer);
    auto it = Steps().find(nTimer);
    if (it == Steps().end()) {
        return;
    }
    // The step leaves the map before it runs, because it may call After itself or open a modal
    // loop in which other steps run. Erasing afterwards could remove a new step filed under a
    // reused id.
    std::function<void()> step = std::move(it->second);
    Steps().erase(it);
    step();
}

std::wstring Widen(const std::string& text) {
    // The first call only measures and the second one converts. The length is given explicitly, so
    // no terminator is counted, and an empty text gives n = 0 and an empty result.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const wchar_t* psz) {
    // A length of -1 makes the call read up to the terminator and count it: L"ab" gives n = 3, and
    // the resize below cuts the text back to 2. A failed conversion gives n = 0, which the resize
    // leaves empty.
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

// Takes the point in the client coordinates of hWnd. Both messages are sent, so a button's command
// runs inside this call: if it opens a modal box, Click returns only after that box has ended. A
// step that deals with the box must be set with After beforehand.
void Click(HWND hWnd, POINT at) {
    const LPARAM lParam = MAKELPARAM(at.x, at.y);
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    SendMessageW(hWnd, WM_LBUTTONUP, 0, lParam);
}

// A dialog of the system's class owned by hOwner's window; a message box (a static of
// id 0xFFFF holds its text) or another.
HWND FindOwnedDialog(HWND hOwner, bool bMessageBox) {
    // Carries the question into the callback and the answer out, since a lambda passed as a plain
    // callback cannot capture. The owner is raised to its top-level window because a dialog is
    // owned by a top-level window, even when a child was named as its owner.
    struct Search {
        HWND hOwner;
        bool bMessageBox;
        HWND hFound;
    } search{GetAncestor(hOwner, GA_ROOT), bMessageBox, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[16];
            GetClassNameW(hWnd, szClass, 16);
            // #32770 is the system's class for dialogs. The last test compares two truths: with
            // bMessageBox set the window must have the 0xFFFF static, without it the window must
            // not.
            if (lstrcmpW(szClass, L"#32770") == 0 && GetWindow(hWnd, GW_OWNER) == pSearch->hOwner &&
                IsWindowVisible(hWnd) &&
                (GetDlgItem(hWnd, 0xFFFF) != nullptr) == pSearch->bMessageBox) {
                pSearch->hFound = hWnd;
                // FALSE ends the enumeration, so the first match is kept.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

HWND FindMessageBox(HWND hOwner) {
    return FindOwnedDialog(hOwner, true);
}

HWND FindPopupMenu() {
    HWND hMenu = nullptr;
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            wchar_t szClass[16];
            GetClassNameW(hWnd, szClass, 16);
            // #32768 is the system's class for the windows of popup menus.
            if (lstrcmpW(szClass, L"#32768") == 0 && IsWindowVisible(hWnd)) {
                *reinterpret_cast<HWND*>(lParam) = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&hMenu));
    return hMenu;
}

// Waits for hObject (or only the time, for none) while this thread's windows answer: a
// program starting may send to every top-level window and wait for the answers. True while
// the object is not yet signalled.
bool WaitPumping(HANDLE hObject, DWORD nMs) {
    // With a count of 0 the array is not looked at, and the wait ends by time or by a message.
    const DWORD nCount = hObject != nullptr ? 1 : 0;
    const DWORD nWoke = MsgWaitForMultipleObjects(nCount, &hObject, FALSE, nMs, QS_ALLINPUT);
    MSG msg;
    // Empties the queue before returning, so that a window of this thread answers even if the wait
    // ended on the object.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // With one object, WAIT_OBJECT_0 means it is signalled, while a message gives WAIT_OBJECT_0 +
    // 1 and the time running out gives WAIT_TIMEOUT. Without an object a message itself gives
    // WAIT_OBJECT_0, which is why hObject is tested first.
    return hObject != nullptr && nWoke != WAIT_OBJECT_0;
}

}  // namespace

void After(int nMs, std::function<void()> step) {
    // With no window the system ignores the id passed in and returns a new one, which becomes the
    // key. The step can be filed after the timer is set, since RunStep is called only when a
    // message is dispatched, and none is between these two lines.
    const UINT_PTR nTimer = SetTimer(nullptr, 0, static_cast<UINT>(nMs), &RunStep);
    Steps()[nTimer] = std::move(step);
}

void Pump() {
    // Through the class library's own loop, which gives the keys to the shortcuts first.
    native::PumpOnce(20);
}

int RowCount(void* hList) {
    return static_cast<int>(SendMessageW(static_cast<HWND>(hList), LVM_GETITEMCOUNT, 0, 0));
}

std::string CellText(void* hList, int nRow, int nColumn) {
    wchar_t szText[512] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = 512;
    // The row goes in wParam and the column in iSubItem. The buffer holds 511 characters and the
    // terminator, so a longer text comes back cut.
    SendMessageW(static_cast<HWND>(hList), LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    return Narrow(szText);
}

void ClickHeading(void* hList, int nColumn) {
    HWND hHeader =
        reinterpret_cast<HWND>(SendMessageW(static_cast<HWND>(hList), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageW(hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&r));
    // The middle of the item keeps clear of the dividers at its edges, where a press would start a
    // resize. An item from 100 to 180 is clicked at x = 140.
    Click(hHeader, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void ClickButton(void* hButton) {
    RECT r{};
    GetClientRect(static_cast<HWND>(hButton), &r);
    // A client rectangle starts at 0,0, so half of right and bottom is the middle.
    Click(static_cast<HWND>(hButton), POINT{r.right / 2, r.bottom / 2});
}

std::string MessageBoxText(void* hOwner) {
    HWND hBox = FindMessageBox(static_cast<HWND>(hOwner));
    if (hBox == nullptr) {
        return {};
    }
    wchar_t szText[2048] = {};
    GetDlgItemTextW(hBox, 0xFFFF, szText, 2048);
    return Narrow(szText);
}

bool CloseMessageBox(void* hOwner) {
    HWND hBox = FindMessageBox(static_cast<HWND>(hOwner));
    if (hBox == nullptr) {
        return false;
    }
    // Posted, so the box is still up when this returns true; it ends once its own loop takes the
    // message.
    PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
}

bool IsEnabled(void* hWnd) {
    return IsWindowEnabled(static_cast<HWND>(hWnd)) != FALSE;
}

std::string TopLevelTitle(void* hWnd) {
    HWND hRoot = GetAncestor(static_cast<HWND>(hWnd), GA_ROOT);
    wchar_t szTitle[1024] = {};
    GetWindowTextW(hRoot, szTitle, 1024);
    return Narrow(szTitle);
}

bool SystemMenuHas(void* hWnd, unsigned nCommand) {
    // FALSE asks for the window's menu as it stands; TRUE would reset it to the system's default
    // and lose added items.
    HMENU hMenu = GetSystemMenu(GetAncestor(static_cast<HWND>(hWnd), GA_ROOT), FALSE);
    // GetMenuState answers -1 for a command the menu does not hold.
    return hMenu != nullptr && GetMenuState(hMenu, nCommand, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

void PressKeys(void* hFocus, const std::string& modifiers, unsigned nKey) {
    // The keys go to this thread alone, its modifiers' state with them: tests of other
    // programs running beside it, each with a window in front, take none of them.
    HWND hWnd = static_cast<HWND>(hFocus);
    SetFocus(hWnd);
    BYTE state[256] = {};
    GetKeyboardState(state);
    BYTE pressed[256];
    std::copy(std::begin(state), std::end(state), std::begin(pressed));
    for (char c : modifiers) {
        // The high bit of a key's byte means it is down. 'C' sets Ctrl and any other letter sets
        // Shift, so "CS" holds both.
        pressed[c == 'C' ? VK_CONTROL : VK_SHIFT] |= 0x80;
    }
    // Set before the keys are posted and left in force, because the loop looks at the modifiers
    // only when it handles the key, after this function has returned.
    SetKeyboardState(pressed);
    PostMessageW(hWnd, WM_KEYDOWN, nKey, 1);
    // The low word is a repeat count of 1. Bits 30 and 31 say that the key was down before and is
    // now going up, as they stand in a real WM_KEYUP.
    PostMessageW(hWnd, WM_KEYUP, nKey, 0xC0000001);
    // A timer's turn comes once the posted keys are handled: the modifiers go up then.
    std::vector<BYTE> released(std::begin(state), std::end(state));
    // The lambda owns a copy of the former state, as the local array is gone when the timer fires.
    // The modifiers stay down until a message loop has run that timer.
    After(1, [released] { SetKeyboardState(const_cast<BYTE*>(released.data())); });
}

void PressKeyWhereFocused(unsigned nKey) {
    // GetFocus knows only the windows of the calling thread, so this has to run on the thread that
    // owns them. With neither a focus nor an active window no key is posted.
    if (HWND hFocus = GetFocus()) {
        PostMessageW(hFocus, WM_KEYDOWN, nKey, 1);
        PostMessageW(hFocus, WM_KEYUP, nKey, 0xC0000001);
    } else if (HWND hActive = GetActiveWindow()) {
        PostMessageW(hActive, WM_SYSKEYDOWN, nKey, 1);
        PostMessageW(hActive, WM_SYSKEYUP, nKey, 0xC0000001);
    }
}

bool HasFocus(void* hWnd) {
    // GetFocus gives null when no window of the thread has the focus, so without the first test a
    // null hWnd would count as focused.
    return hWnd != nullptr && GetFocus() == static_cast<HWND>(hWnd);
}

void RightClick(void* hWnd) {
    RECT r{};
    GetClientRect(static_cast<HWND>(hWnd), &r);
    POINT at{r.right / 2, r.bottom / 2};
    // WM_CONTEXTMENU carries screen coordinates, while the middle was worked out in client ones.
    ClientToScreen(static_cast<HWND>(hWnd), &at);
    // As the list's own right click ends: the window's context menu at the mouse.
    SendMessageW(static_cast<HWND>(hWnd), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                 MAKELPARAM(at.x, at.y));
}

std::vector<std::string> PopupMenuItems() {
    std::vector<std::string> items;
    HWND hMenuWindow = FindPopupMenu();
    if (hMenuWindow == nullptr) {
        return items;
    }
    // The menu window is only the frame on the screen; MN_GETHMENU asks it for the menu handle
    // that the items are read from.
    auto hMenu = reinterpret_cast<HMENU>(SendMessageW(hMenuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; hMenu != nullptr && i < GetMenuItemCount(hMenu); ++i) {
        wchar_t szText[256] = {};
        GetMenuStringW(hMenu, i, szText, 256, MF_BYPOSITION);
        // A separator has no text and is added as "", so an index in the result is also the item's
        // position in the menu.
        items.push_back(Narrow(szText));
    }
    return items;
}

void ClosePopupMenu() {
    // Ends the menu of the calling thread, so it must run there, as a step set with After does
    // while the menu's own loop is running.
    EndMenu();
}

std::string OwnedBoxTitle(void* hOwner) {
    HWND hBox = FindOwnedDialog(static_cast<HWND>(hOwner), false);
    if (hBox == nullptr) {
        return {};
    }
    wchar_t szTitle[256] = {};
    GetWindowTextW(hBox, szTitle, 256);
    return Narrow(szTitle);
}

bool CancelOwnedBox(void* hOwner, int nButton) {
    HWND hBox = FindOwnedDialog(static_cast<HWND>(hOwner), false);
    // Looks for the button before clicking, so a box without this id is left alone and reported as
    // false.
    if (hBox == nullptr || GetDlgItem(hBox, nButton) == nullptr) {
        return false;
    }
    ClickButton(GetDlgItem(hBox, nButton));
    return true;
}

// Knows the panel by its content: the first visible sibling of the list that has a progress bar as
// a direct child. The text is that of the first static in the same panel, and a panel without one
// gives "" just as no panel does.
std::string ProgressPanelText(void* hList) {
    HWND hDialog = GetParent(static_cast<HWND>(hList));
    for (HWND hChild = GetWindow(hDialog, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (!IsWindowVisible(hChild)) {
            continue;
        }
        HWND hBar = FindWindowExW(hChild, nullptr, PROGRESS_CLASSW, nullptr);
        if (hBar == nullptr) {
            continue;
        }
        HWND hLabel = FindWindowExW(hChild, nullptr, WC_STATICW, nullptr);
        wchar_t szText[256] = {};
        if (hLabel != nullptr) {
            GetWindowTextW(hLabel, szText, 256);
        }
        return Narrow(szText);
    }
    return {};
}

void ChooseSystemCommand(void* hWnd, unsigned nCommand) {
    // Posted to the top-level window, so the command has not been carried out yet when this
    // returns.
    PostMessageW(GetAncestor(static_cast<HWND>(hWnd), GA_ROOT), WM_SYSCOMMAND, nCommand, 0);
}

bool StartAndClose(const std::string& program, const std::string& argument,
                   const std::string& title, unsigned* pnExit) {
    // Both parts are quoted so that spaces in a path do not split it. The line is kept in a string
    // of its own because CreateProcessW needs a buffer it may write to.
    std::wstring line = L"\"" + Widen(program) + L"\" \"" + Widen(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        // *pnExit is not written on this way out.
        return false;
    }
    struct Search {
        DWORD nProcess;
        std::wstring title;
        HWND hFound;
    } search{process.dwProcessId, Widen(title), nullptr};
    // Up to 600 looks, 50 ms apart at most, give the program about 30 seconds to show its window.
    // A message arriving here cuts a wait short, so the real limit can be lower.
    for (int nTry = 0; nTry < 600 && search.hFound == nullptr; ++nTry) {
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                auto* pSearch = reinterpret_cast<Search*>(lParam);
                DWORD nProcess = 0;
                GetWindowThreadProcessId(hWnd, &nProcess);
                wchar_t szTitle[1024] = {};
                GetWindowTextW(hWnd, szTitle, 1024);
                // The process id keeps out a window of the same title from another program, and
                // the title must match in full.
                if (nProcess == pSearch->nProcess && IsWindowVisible(hWnd) &&
                    pSearch->title == szTitle) {
                    pSearch->hFound = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.hFound == nullptr) {
            WaitPumping(nullptr, 50);
        }
    }
    if (search.hFound != nullptr) {
        PostMessageW(search.hFound, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        // No window came, so the program is ended by force with exit code 99; otherwise the wait
        // below would run to its limit.
        TerminateProcess(process.hProcess, 99);
    }
    // Waits until the process has ended, again for about 30 seconds at most. Pumping goes on,
    // since the closing program may still send messages to this thread's windows.
    for (int nTry = 0; nTry < 600 && WaitPumping(process.hProcess, 50); ++nTry) {
    }
    DWORD nExit = 0;
    // A process that has not ended yet gives STILL_ACTIVE, which is 259.
    GetExitCodeProcess(process.hProcess, &nExit);
    *pnExit = nExit;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return search.hFound != nullptr;
}

bool ChooseInFileDialog(void* hOwner, const std::string& path) {
    constexpr int kNameCombo = 0x47C;  // cmb13: the explorer dialog's file name
    constexpr int kNameEdit = 0x480;   // edt1: the older dialog's
    HWND hBox = FindOwnedDialog(static_cast<HWND>(hOwner), false);
    if (hBox == nullptr) {
        return false;
    }
    // The combo is tried first, and the plain edit field is used when the dialog has no such
    // control.
    const int nName = GetDlgItem(hBox, kNameCombo) != nullptr ? kNameCombo : kNameEdit;
    SetDlgItemTextW(hBox, nName, Widen(path).c_str());
    // Posted, so the dialog takes the name and closes in its own loop after this has returned.
    PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hBox, IDOK)));
    return true;
}

std::string FileDialogFolder(void* hOwner) {
    HWND hBox = FindOwnedDialog(static_cast<HWND>(hOwner), false);
    if (hBox == nullptr) {
        return {};
    }
    wchar_t szFolder[MAX_PATH * 4] = {};
    // The message gives the length of the path, or a negative number on failure, so anything not
    // above zero is read as no folder.
    if (SendMessageW(hBox, CDM_GETFOLDERPATH, std::size(szFolder),
                     reinterpret_cast<LPARAM>(szFolder)) <= 0) {
        return {};
    }
    return Narrow(szFolder);
}

std::string DocumentsFolder() {
    PWSTR pszFolder = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &pszFolder))) {
        folder = Narrow(pszFolder);
    }
    // The shell wants the pointer freed whether or not the call succeeded, and freeing null does
    // nothing.
    CoTaskMemFree(pszFolder);
    return folder;
}

void DropFile(void* hWnd, const std::string& path) {
    const std::wstring name = Widen(path);
    // The block is the header, the path, its terminator and one more null that ends the list of
    // names. A path of 10 characters takes 20 + 12 * 2 = 44 bytes.
    const size_t nBytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES not set below, such
    // as the drop point, are zero.
    HGLOBAL hMemory = GlobalAlloc(GHND, nBytes);
    auto* pDrop = static_cast<DROPFILES*>(GlobalLock(hMemory));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    auto* pNames = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES));
    wmemcpy(pNames, name.c_str(), name.size() + 1);
    pNames[name.size() + 1] = L'\0';
    GlobalUnlock(hMemory);
    // The block is not freed here: by the rules of WM_DROPFILES the receiver releases it with
    // DragFinish.
    PostMessageW(static_cast<HWND>(hWnd), WM_DROPFILES, reinterpret_cast<WPARAM>(hMemory), 0);
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) {
        return text;
    }
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        // The handle still belongs to the clipboard, so the text is copied while it is open and
        // the handle is only unlocked, not freed. A clipboard that cannot be opened gives "", the
        // same as one without text.
        text = Narrow(static_cast<const wchar_t*>(GlobalLock(hData)));
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return text;
}

void GrowBy(void* hWnd, int dx, int dy) {
    RECT r{};
    GetWindowRect(static_cast<HWND>(hWnd), &r);
    // SWP_NOMOVE makes the two zeros ignored, so the top left corner stays. A frame of 400 by 300
    // grown by 50, 20 becomes 450 by 320.
    SetWindowPos(static_cast<HWND>(hWnd), nullptr, 0, 0, r.right - r.left + dx,
                 r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Box PlaceInParent(void* hChild) {
    RECT r{};
    GetWindowRect(static_cast<HWND>(hChild), &r);
    // A RECT is laid out as two points, hence the count of 2; mapping from null means from the
    // screen.
    MapWindowPoints(nullptr, GetParent(static_cast<HWND>(hChild)), reinterpret_cast<POINT*>(&r), 2);
    return Box{r.left, r.top, r.right, r.bottom};
}

Box DialogUnitsToPixels(void* hDialog, const Box& units) {
    RECT r{units.left, units.top, units.right, units.bottom};
    // The units depend on the dialog's font, so hDialog must be a dialog box; MapDialogRect does
    // not work on other windows.
    MapDialogRect(static_cast<HWND>(hDialog), &r);
    return Box{r.left, r.top, r.right, r.bottom};
}

std::string FontFace(void* hWnd) {
    auto hFont = reinterpret_cast<HFONT>(SendMessageW(static_cast<HWND>(hWnd), WM_GETFONT, 0, 0));
    LOGFONTW font{};
    // A window that answers WM_GETFONT with null draws in the system font, and the result is then
    // empty.
    if (hFont == nullptr || GetObjectW(hFont, sizeof font, &font) == 0) {
        return {};
    }
    return Narrow(font.lfFaceName);
}

bool FileVersion(const std::string& program, unsigned nVersion[4]) {
    const std::wstring name = Widen(program);
    DWORD nHandle = 0;
    const DWORD nSize = GetFileVersionInfoSizeW(name.c_str(), &nHandle);
    if (nSize == 0) {
        return false;
    }
    std::vector<BYTE> data(nSize);
    // Will point into data, so it must not be used after the vector is gone.
    VS_FIXEDFILEINFO* pInfo = nullptr;
    UINT nLength = 0;
    if (!GetFileVersionInfoW(name.c_str(), 0, nSize, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&pInfo), &nLength) ||
        pInfo == nullptr) {
        return false;
    }
    // Each 32-bit half packs two numbers, the high word first: 0x00010002 gives 1 and 2. On the
    // false returns above nVersion is left as it was.
    nVersion[0] = HIWORD(pInfo->dwFileVersionMS);
    nVersion[1] = LOWORD(pInfo->dwFileVersionMS);
    nVersion[2] = HIWORD(pInfo->dwFileVersionLS);
    nVersion[3] = LOWORD(pInfo->dwFileVersionLS);
    return true;
}

std::string FileVersionText(const std::string& program, const std::string& key) {
    const std::wstring name = Widen(program);
    DWORD nHandle = 0;
    const DWORD nSize = GetFileVersionInfoSizeW(name.c_str(), &nHandle);
    std::vector<BYTE> data(nSize);
    WORD* pTranslation = nullptr;
    UINT nLength = 0;
    // The size is tested first, so the calls after it run only with a filled buffer. The
    // translation is a language and a code page of two bytes each, hence fewer than 4 bytes means
    // there is no whole pair.
    if (nSize == 0 || !GetFileVersionInfoW(name.c_str(), 0, nSize, data.data()) ||
        !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&pTranslation), &nLength) ||
        nLength < 4) {
        return {};
    }
    wchar_t szPath[128];
    // The string table is named by both numbers in hex: 0x0409 and 0x04B0 with the key ProductName
    // give \StringFileInfo\040904B0\ProductName.
    swprintf(szPath, 128, L"\\StringFileInfo\\%04X%04X\\%ls", pTranslation[0], pTranslation[1],
             Widen(key).c_str());
    wchar_t* pszValue = nullptr;
    if (!VerQueryValueW(data.data(), szPath, reinterpret_cast<void**>(&pszValue), &nLength) ||
        pszValue == nullptr) {
        return {};
    }
    return Narrow(pszValue);
}

namespace {

// The program file loaded as data only, for its resources.
struct DataModule {
    // With these flags the file is mapped without running its code. A failed load leaves hModule
    // null, which the users of this type test for.
    explicit DataModule(const std::string& program)
        : hModule(LoadLibraryExW(Widen(program).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~DataModule() {
        if (hModule != nullptr) {
            FreeLibrary(hModule);
        }
    }
    // A copy would free the same module a second time.
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE hModule;
};

}  // namespace

std::string FileManifest(const std::string& program) {
    const DataModule module(program);
    HRSRC hFound = module.hModule != nullptr
                       ? FindResourceW(module.hModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))
                       : nullptr;
    HGLOBAL hData = hFound != nullptr ? LoadResource(module.hModule, hFound) : nullptr;
    const void* pData = hData != nullptr ? LockResource(hData) : nullptr;
    if (pData == nullptr) {
        return {};
    }
    // Copies the bytes, as the resource lies in the mapped file and goes when module is destroyed
    // at the return. The size must be given because a resource has no terminator.
    return std::string(static_cast<const char*>(pData), SizeofResource(module.hModule, hFound));
}

bool FileHasIcon(const std::string& program) {
    const DataModule module(program);
    bool bFound = false;
    if (module.hModule != nullptr) {
        EnumResourceNamesW(
            module.hModule, RT_GROUP_ICON,
            [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR lParam) -> BOOL {
                *reinterpret_cast<bool*>(lParam) = true;
                // One icon group is enough, so the enumeration stops here. The answer travels
                // through bFound, not through the return value of the call.
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&bFound));
    }
    return bFound;
}

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

}  // namespace

unsigned SetStartUpDpi(unsigned nDpi) {
    DWORD nFormer = 0;
    DWORD nSize = sizeof nFormer;
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr,
                     &nFormer, &nSize) != ERROR_SUCCESS) {
        // Zero stands for no value that could be read, and RestoreStartUpDpi takes it as the order
        // to delete the value again.
        nFormer = 0;
    }
    const DWORD nValue = nDpi;
    // The change is in the user's registry and outlives this process, so each call needs its
    // RestoreStartUpDpi with the number returned here.
    RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &nValue,
                    sizeof nValue);
    return nFormer;
}

void RestoreStartUpDpi(unsigned nFormer) {
    if (nFormer == 0) {
        // Deleting brings back the state without a value, which writing a 0 would not.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
        return;
    }
    const DWORD nValue = nFormer;
    RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &nValue,
                    sizeof nValue);
}

bool BecomePerMonitorAware() {
    // The second context is for systems that do not know the v2 one.
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) {
        return true;
    }
    // Refused when the process already has an awareness, which may be this one.
    return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
           DPI_AWARENESS_PER_MONITOR_AWARE;
}

unsigned WindowDpi(void* hWnd) {
    return GetDpiForWindow(static_cast<HWND>(hWnd));
}

void SendDpiChanged(void* hWnd, unsigned nNewDpi, unsigned nOldDpi) {
    RECT frame{};
    GetWindowRect(static_cast<HWND>(hWnd), &frame);
    // Scales a length, not a position: from 96 to 144 a width of 400 becomes 600, so a frame with
    // its left at 100 ends at 700 and its corner stays in place.
    const auto scaled = [&](LONG n) {
        return MulDiv(n, static_cast<int>(nNewDpi), static_cast<int>(nOldDpi));
    };
    RECT suggested{frame.left, frame.top, frame.left + scaled(frame.right - frame.left),
                   frame.top + scaled(frame.bottom - frame.top)};
    // Both words carry the same DPI, for x and y. The message is sent, because the suggested
    // rectangle lives on this stack, and the window has dealt with it on return.
    SendMessageW(static_cast<HWND>(hWnd), WM_DPICHANGED, MAKEWPARAM(nNewDpi, nNewDpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

int RunThisProgram(const std::string& filter, const std::string& name, const std::string& value) {
    wchar_t szSelf[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, szSelf, static_cast<DWORD>(std::size(szSelf)));
    std::wstring line = L"\"" + std::wstring(szSelf) +
                        L"\" --gtest_also_run_disabled_tests --gtest_filter=" + Widen(filter);
    // The child inherits the environment of this process, so the variable is set here before the
    // start and taken away right after, when the child already has its copy.
    SetEnvironmentVariableW(Widen(name).c_str(), Widen(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL bStarted = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &process);
    SetEnvironmentVariableW(Widen(name).c_str(), nullptr);
    if (!bStarted) {
        return -1;
    }
    // Waits two minutes at most; a child still running then gives STILL_ACTIVE, 259, as its exit
    // code.
    WaitForSingleObject(process.hProcess, 120000);
    DWORD nExit = 0;
    GetExitCodeProcess(process.hProcess, &nExit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(nExit);
}

std::vector<Part> ChildParts(void* hWnd) {
    std::vector<Part> parts;
    for (HWND hChild = GetWindow(static_cast<HWND>(hWnd), GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (!IsWindowVisible(hChild)) {
            continue;
        }
        Part part{};
        wchar_t szClass[64] = {};
        GetClassNameW(hChild, szClass, 64);
        part.className = Narrow(szClass);
        part.place = PlaceInParent(hChild);
        wchar_t szText[512] = {};
        const int nLength = GetWindowTextW(hChild, szText, 512);
        HDC hDC = GetDC(hChild);
        // A fresh DC holds the system's default font, so the child's own font is selected before
        // measuring, or the width would not be that of the text on the screen.
        HGDIOBJ hOld =
            SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hChild, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(hDC, szText, nLength, &size);
        // The former font goes back before the DC is released, so the child's font is not left
        // selected in it.
        SelectObject(hDC, hOld);
        ReleaseDC(hChild, hDC);
        part.nTextWidth = size.cx;
        parts.push_back(part);
    }
    return parts;
}

Box ClientBox(void* hWnd) {
    RECT r{};
    GetClientRect(static_cast<HWND>(hWnd), &r);
    return Box{r.left, r.top, r.right, r.bottom};
}

void* MessageBoxOf(void* hOwner) {
    return FindMessageBox(static_cast<HWND>(hOwner));
}

void* FooterOf(void* hList) {
    // The line stands below the list, a window beside it in the dialog.
    return FindWindowExW(GetParent(static_cast<HWND>(hList)), nullptr, L"QuarnelListFooter",
                         nullptr);
}

std::string FooterText(void* hList) {
    HWND hFooter = static_cast<HWND>(FooterOf(hList));
    // A footer that exists but is hidden counts as no line.
    if (hFooter == nullptr || !IsWindowVisible(hFooter)) {
        return {};
    }
    wchar_t szText[512] = {};
    GetWindowTextW(hFooter, szText, 512);
    return Narrow(szText);
}

std::vector<unsigned> MarkStrip(void* hList, int nColumn) {
    HWND hHeader =
        reinterpret_cast<HWND>(SendMessageW(static_cast<HWND>(hList), LVM_GETHEADER, 0, 0));
    RECT item{};
    SendMessageW(hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&item));
    // Paints the header at once, so that the pixels read below show its present state and not one
    // from before a pending repaint.
    RedrawWindow(hHeader, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // An item 24 high gives u = 6: the rows run from 6 to 17 below its top and the columns from 20
    // to 7 left of its right edge, 12 * 14 = 168 pixels. They are stored row by row, so two strips
    // of equal size can be compared directly.
    const int u = (item.bottom - item.top) / 4;
    std::vector<unsigned> pixels;
    HDC hDC = GetDC(hHeader);
    for (int y = item.top + u; y < item.bottom - u; ++y) {
        for (int x = item.right - 3 * u - 2; x < item.right - u; ++x) {
            pixels.push_back(GetPixel(hDC, x, y));
        }
    }
    ReleaseDC(hHeader, hDC);
    return pixels;
}

}  // namespace windriver
