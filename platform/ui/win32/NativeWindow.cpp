// Windows and dialogs over Win32: the one procedure put in front of every window the class
// library has an object for, the dialogs made from in-memory templates, and the loops that
// run their messages.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {
namespace {

// Each window's state, found by its handle on every message. Not a window property: wine
// keeps those in its server, a round trip per message, which a list of millions of rows
// that changes every row's state (one message to its header each) turns into minutes.
std::mutex g_statesMutex;
std::unordered_map<HWND, WindowState*> g_states;

Delivery g_pfnDeliver = nullptr;
bool g_bBusy = false;
HasObject g_pfnHasObject = nullptr;

bool Delivered(HWND hWnd) {
    return g_pfnDeliver != nullptr && g_pfnHasObject != nullptr && g_pfnHasObject(hWnd);
}

void LayOutAnchors(HWND hWnd, WindowState& state) {
    RECT client;
    GetClientRect(hWnd, &client);
    const int dx = client.right - state.firstClient.cx;
    const int dy = client.bottom - state.firstClient.cy;
    HDWP hdwp = BeginDeferWindowPos(static_cast<int>(state.anchors.size()));
    for (const WindowState::Placed& placed : state.anchors) {
        RECT r = placed.first;
        const bool bLeft = placed.nEdges & 1, bTop = placed.nEdges & 2;
        const bool bRight = placed.nEdges & 4, bBottom = placed.nEdges & 8;
        if (bRight) {
            r.right += dx;
            if (!bLeft) {
                r.left += dx;
            }
        }
        if (bBottom) {
            r.bottom += dy;
            if (!bTop) {
                r.top += dy;
            }
        }
        if (hdwp != nullptr) {
            hdwp = DeferWindowPos(hdwp, placed.hWnd, nullptr, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (hdwp != nullptr) {
        EndDeferWindowPos(hdwp);
    }
    InvalidateRect(hWnd, nullptr, TRUE);
}

int Rescaled(int n, UINT nNew, UINT nOld) {
    return MulDiv(n, static_cast<int>(nNew), static_cast<int>(nOld));
}

void RescaleRect(RECT& r, UINT nNew, UINT nOld) {
    r = RECT{Rescaled(r.left, nNew, nOld), Rescaled(r.top, nNew, nOld),
             Rescaled(r.right, nNew, nOld), Rescaled(r.bottom, nNew, nOld)};
}

// The window has moved to a monitor of another scale: what the program set in pixels (its
// lists' columns and lines under their rows, the controls' first places and the least size
// of a resizable window) scales as the dialog manager scales the template's own, and the
// window takes the place the system suggests.
void OnDpiChanged(HWND hWnd, WindowState& state, UINT nNew, const RECT& suggested) {
    const UINT nOld = state.nDpi;
    state.nDpi = nNew;
    if (nOld == nNew || nOld == 0) {
        return;
    }
    for (WindowState::Placed& placed : state.anchors) {
        RescaleRect(placed.first, nNew, nOld);
    }
    state.firstClient = SIZE{Rescaled(state.firstClient.cx, nNew, nOld),
                             Rescaled(state.firstClient.cy, nNew, nOld)};
    state.minTrack =
        SIZE{Rescaled(state.minTrack.cx, nNew, nOld), Rescaled(state.minTrack.cy, nNew, nOld)};
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        WindowState* pChild = StateOf(hChild);
        if (pChild == nullptr || !pChild->bList) {
            continue;
        }
        pChild->nDpi = nNew;
        HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hChild, LVM_GETHEADER, 0, 0));
        const int nColumns = hHeader != nullptr
                                 ? static_cast<int>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0))
                                 : 0;
        for (int i = 0; i < nColumns; ++i) {
            const int cx = static_cast<int>(SendMessageW(hChild, LVM_GETCOLUMNWIDTH, i, 0));
            SendMessageW(hChild, LVM_SETCOLUMNWIDTH, i, Rescaled(cx, nNew, nOld));
        }
        pChild->nFooterHeight = Rescaled(pChild->nFooterHeight, nNew, nOld);
    }
    SetWindowPos(hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (const WindowState* pChild = StateOf(hChild); pChild != nullptr && pChild->bList) {
            PlaceFooter(hChild);
        }
    }
}

void ShowContextMenu(HWND hControl, WindowState& state, LPARAM lParam) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (lParam == -1) {
        // From the keyboard: below the focused row of a list, else the control's corner.
        RECT row{};
        const int nFocused = static_cast<int>(
            SendMessageW(hControl, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        row.left = LVIR_BOUNDS;
        if (nFocused >= 0 &&
            SendMessageW(hControl, LVM_GETITEMRECT, nFocused, reinterpret_cast<LPARAM>(&row))) {
            at = POINT{row.left, row.bottom};
        } else {
            at = POINT{0, 0};
        }
        ClientToScreen(hControl, &at);
    }
    HMENU hMenu = CreatePopupMenu();
    for (const MenuEntry& entry : state.menu) {
        if (entry.nID == 0 && entry.text.empty()) {
            AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (entry.nID == 0) {  // a heading over the items below it
            AppendMenuW(hMenu, MF_STRING | MF_GRAYED, 0, Widen(entry.text).c_str());
            continue;
        }
        std::wstring text = Widen(entry.text);
        if (!entry.shortcut.empty()) {
            text += L'\t';
            text += Widen(entry.shortcut);
        }
        const bool bCanRun = !state.canRun || state.canRun(entry.nID);
        AppendMenuW(hMenu, MF_STRING | (bCanRun ? 0 : MF_GRAYED), entry.nID, text.c_str());
    }
    const UINT nChosen = static_cast<UINT>(
        TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                       at.y, 0, hControl, nullptr));
    DestroyMenu(hMenu);
    if (nChosen != 0) {
        SendMessageW(GetParent(hControl), WM_COMMAND, MAKEWPARAM(nChosen, 0), 0);
    }
}

LRESULT CALLBACK FrontProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* pState = StateOf(hWnd);
    if (pState == nullptr) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    const WNDPROC pfnOld = pState->pfnOld;
    switch (message) {
        case WM_NCDESTROY:
            ForgetPosts(hWnd);
            if (pState->hFooter != nullptr) {
                DestroyWindow(pState->hFooter);  // a sibling: the list's line goes with it
            }
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnOld));
            {
                const std::lock_guard<std::mutex> lock(g_statesMutex);
                g_states.erase(hWnd);
            }
            delete pState;
            return CallWindowProcW(pfnOld, hWnd, message, wParam, lParam);
        case kPostArrived:
            RunPosts(hWnd);
            return 0;
        case WM_SETCURSOR:
            if (g_bBusy) {
                SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
                return TRUE;
            }
            break;
        case WM_DPICHANGED: {
            // The dialog manager's own scaling of the template first, then the program's.
            const LRESULT nResult = CallWindowProcW(pfnOld, hWnd, message, wParam, lParam);
            OnDpiChanged(hWnd, *pState, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return nResult;
        }
        case WM_GETMINMAXINFO:
            if (pState->bResizable) {
                auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
                pInfo->ptMinTrackSize = POINT{pState->minTrack.cx, pState->minTrack.cy};
                return 0;
            }
            break;
        case WM_SIZE:
            if (pState->bResizable && wParam != SIZE_MINIMIZED) {
                LayOutAnchors(hWnd, *pState);
            }
            if (pState->hFooter != nullptr) {
                PlaceFooter(hWnd);
            }
            break;
        case WM_DROPFILES: {
            auto hDrop = reinterpret_cast<HDROP>(wParam);
            wchar_t szPath[MAX_PATH * 4];
            std::string path;
            if (DragQueryFileW(hDrop, 0, szPath, static_cast<UINT>(std::size(szPath))) > 0) {
                path = Narrow(szPath);
            }
            DragFinish(hDrop);
            if (!path.empty() && Delivered(hWnd)) {
                g_pfnDeliver(hWnd, kFileDropped, 0, reinterpret_cast<LPARAM>(path.c_str()));
            }
            return 0;
        }
        case WM_CONTEXTMENU:
            if (!pState->menu.empty()) {
                ShowContextMenu(hWnd, *pState, lParam);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
            // A list's rows are asked of its source, whatever objects there are.
            if (pHeader != nullptr &&
                (pHeader->code == LVN_GETDISPINFOW || pHeader->code == LVN_ODCACHEHINT)) {
                const WindowState* pList = StateOf(pHeader->hwndFrom);
                if (pList != nullptr && pList->bList) {
                    AnswerRowRequest(*pList, pHeader);
                    return 0;
                }
            }
            // And so is how they look: their colours, tips and empty hint.
            if (pHeader != nullptr &&
                (pHeader->code == NM_CUSTOMDRAW || pHeader->code == LVN_GETINFOTIPW ||
                 pHeader->code == LVN_GETEMPTYMARKUP)) {
                if (WindowState* pList = StateOf(pHeader->hwndFrom);
                    pList != nullptr && pList->bList) {
                    return AnswerLookRequest(*pList, pHeader);
                }
            }
            // A control's notification goes to its parent's object, or, when the parent has
            // none, to the control's own.
            if (pHeader != nullptr && (Delivered(hWnd) || Delivered(pHeader->hwndFrom))) {
                return g_pfnDeliver(hWnd, message, wParam, lParam);
            }
            break;
        }
        case WM_DRAWITEM: {
            const auto* pItem = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (pItem != nullptr && (Delivered(hWnd) || Delivered(pItem->hwndItem))) {
                return g_pfnDeliver(hWnd, message, wParam, lParam);
            }
            break;
        }
        case WM_PAINT:
            if (pState->bList) {
                pState->bEmptyMarkupAsked = false;
                const LRESULT nResult =
                    Delivered(hWnd) ? g_pfnDeliver(hWnd, message, wParam, lParam)
                                    : CallWindowProcW(pfnOld, hWnd, message, wParam, lParam);
                PaintEmptyHint(hWnd);
                return nResult;
            }
            if (Delivered(hWnd)) {
                return g_pfnDeliver(hWnd, message, wParam, lParam);
            }
            break;
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_CLOSE:
        case WM_QUERYDRAGICON:
            if (Delivered(hWnd)) {
                return g_pfnDeliver(hWnd, message, wParam, lParam);
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(pfnOld, hWnd, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) {
    // Everything the class library handles reaches it through FrontProc; the dialog
    // manager's own handling is the rest.
    return FALSE;
}

// The first of the faces that is installed: the template's, then the Ming faces of
// Traditional Chinese under their names on Windows and on Linux, then a sans face.
bool FaceInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) {
        return false;
    }
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(font.lfFaceName, face.c_str());
    bool bFound = false;
    HDC hDC = GetDC(nullptr);
    EnumFontFamiliesExW(
        hDC, &font,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) -> int {
            *reinterpret_cast<bool*>(lParam) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&bFound), 0);
    ReleaseDC(nullptr, hDC);
    return bFound;
}

std::wstring InstalledFace(const std::string& face) {
    const std::wstring wanted = Widen(face);
    static const wchar_t* const kFallbacks[] = {
        L"新細明體",           L"細明體",          L"PMingLiU", L"MingLiU", L"AR PL UMing TW",
        L"Microsoft JhengHei", L"Noto Sans CJK TC"};
    if (FaceInstalled(wanted)) {
        return wanted;
    }
    for (const wchar_t* pszFace : kFallbacks) {
        if (FaceInstalled(pszFace)) {
            return pszFace;
        }
    }
    return wanted;
}

// DLGTEMPLATEEX as the resource compiler lays it out: WORD-aligned strings, items on
// DWORD boundaries.
class TemplateWriter {
public:
    void Word(WORD value) { Raw(&value, sizeof value); }
    void Dword(DWORD value) { Raw(&value, sizeof value); }
    void Short(short value) { Raw(&value, sizeof value); }
    void Byte(BYTE value) { Raw(&value, sizeof value); }
    void Text(const std::wstring& text) { Raw(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    void Ordinal(WORD value) {
        Word(0xFFFF);
        Word(value);
    }
    void AlignDword() {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    const void* Data() const { return m_bytes.data(); }

private:
    void Raw(const void* p, size_t n) {
        const auto* pBytes = static_cast<const BYTE*>(p);
        m_bytes.insert(m_bytes.end(), pBytes, pBytes + n);
    }
    std::vector<BYTE> m_bytes;
};

constexpr DWORD kDsSetFont = 0x40;

}  // namespace

void SetBusy(bool bBusy) {
    g_bBusy = bBusy;
    POINT at;
    GetCursorPos(&at);
    SetCursorPos(at.x, at.y);  // makes the window under the mouse ask for its cursor again
}

void SetDelivery(Delivery pfnDeliver) {
    g_pfnDeliver = pfnDeliver;
}

void SetObjectTest(HasObject pfnHasObject) {
    g_pfnHasObject = pfnHasObject;
}

WindowState* StateOf(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_statesMutex);
    const auto found = g_states.find(hWnd);
    return found != g_states.end() ? found->second : nullptr;
}

UINT DpiOf(HWND hWnd) {
    const UINT nDpi = hWnd != nullptr ? GetDpiForWindow(hWnd) : 0;
    return nDpi != 0 ? nDpi : USER_DEFAULT_SCREEN_DPI;
}

int Scaled(HWND hWnd, int nAt96) {
    return MulDiv(nAt96, static_cast<int>(DpiOf(hWnd)), USER_DEFAULT_SCREEN_DPI);
}

void Adopt(Window hWnd) {
    Subclass(H(hWnd));
}

WindowState* Subclass(HWND hWnd) {
    if (hWnd == nullptr || !::IsWindow(hWnd)) {
        return nullptr;
    }
    if (WindowState* pState = StateOf(hWnd)) {
        return pState;
    }
    auto* pState = new WindowState;
    pState->nDpi = DpiOf(hWnd);
    {
        const std::lock_guard<std::mutex> lock(g_statesMutex);
        g_states[hWnd] = pState;
    }
    pState->pfnOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrontProc)));
    return pState;
}

intptr_t CallDefault(Window hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowState* pState = StateOf(H(hWnd));
    if (pState == nullptr) {
        return SendMessageW(H(hWnd), message, wParam, lParam);
    }
    return CallWindowProcW(pState->pfnOld, H(hWnd), message, wParam, lParam);
}

void StartUp() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchOne(msg);
    }
    return static_cast<int>(msg.wParam);
}

std::string ProgramName() {
    wchar_t szPath[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, szPath, static_cast<DWORD>(std::size(szPath)));
    std::wstring path(szPath, n);
    const size_t nSlash = path.find_last_of(L"\\/");
    std::wstring name = nSlash == std::wstring::npos ? path : path.substr(nSlash + 1);
    const size_t nDot = name.rfind(L'.');
    if (nDot != std::wstring::npos && nDot > 0) {
        name.resize(nDot);
    }
    return Narrow(name.c_str());
}

void DispatchOne(MSG& msg) {
    if (PreTranslate(msg)) {
        return;
    }
    HWND hRoot = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (hRoot != nullptr && StateOf(hRoot) != nullptr && IsDialogMessageW(hRoot, &msg)) {
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool PreTranslate(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) {
        return false;
    }
    HWND hRoot = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    WindowState* pRoot = hRoot != nullptr ? StateOf(hRoot) : nullptr;
    if (pRoot == nullptr) {
        return false;
    }
    // The context menu key and Shift+F10 open the focused control's menu.
    if (msg.wParam == VK_APPS || (msg.wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)) {
        HWND hFocus = GetFocus();
        if (WindowState* pFocus = hFocus != nullptr ? StateOf(hFocus) : nullptr;
            pFocus != nullptr && !pFocus->menu.empty()) {
            ShowContextMenu(hFocus, *pFocus, -1);
            return true;
        }
    }
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bAlt = GetKeyState(VK_MENU) < 0;
    for (HWND hControl : pRoot->menuControls) {
        WindowState* pControl = StateOf(hControl);
        if (pControl == nullptr) {
            continue;
        }
        for (size_t i = 0; i < pControl->menu.size() && i < pControl->shortcuts.size(); ++i) {
            const Shortcut& key = pControl->shortcuts[i];
            if (key.vk != 0 && key.vk == msg.wParam && key.bCtrl == bCtrl && key.bShift == bShift &&
                key.bAlt == bAlt) {
                // As its menu item would: the class library's command maps take code 0.
                SendMessageW(GetParent(hControl), WM_COMMAND, MAKEWPARAM(pControl->menu[i].nID, 0),
                             0);
                return true;
            }
        }
    }
    return false;
}

bool IsWindow(Window hWnd) {
    return hWnd != nullptr && ::IsWindow(H(hWnd));
}

bool IsChild(Window hParent, Window hWnd) {
    return ::IsChild(H(hParent), H(hWnd)) != FALSE;
}

Window Parent(Window hWnd) {
    // The parent of a child; a top-level window's owner is not its parent here.
    if ((GetWindowLongW(H(hWnd), GWL_STYLE) & WS_CHILD) == 0) {
        return nullptr;
    }
    return GetParent(H(hWnd));
}

int ControlId(Window hWnd) {
    return GetDlgCtrlID(H(hWnd));
}

void SetControlId(Window hWnd, int nID) {
    SetWindowLongPtrW(H(hWnd), GWLP_ID, nID);
}

Window DialogItem(Window hDialog, int nID) {
    return GetDlgItem(H(hDialog), nID);
}

void SetText(Window hWnd, const char* pszUtf8) {
    SetWindowTextW(H(hWnd), Widen(pszUtf8).c_str());
}

std::string Text(Window hWnd) {
    const int nLength = GetWindowTextLengthW(H(hWnd));
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    const int nCopied = GetWindowTextW(H(hWnd), text.data(), nLength + 1);
    return Narrow(text.c_str(), nCopied);
}

Rect ClientRect(Window hWnd) {
    RECT r{};
    GetClientRect(H(hWnd), &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

Rect WindowRect(Window hWnd) {
    RECT r{};
    GetWindowRect(H(hWnd), &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

void Move(Window hWnd, const Rect& rect, bool bRepaint) {
    MoveWindow(H(hWnd), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               bRepaint);
}

bool Show(Window hWnd, bool bShow) {
    return ShowWindow(H(hWnd), bShow ? SW_SHOW : SW_HIDE) != FALSE;
}

bool IsVisible(Window hWnd) {
    return IsWindowVisible(H(hWnd)) != FALSE;
}

bool Enable(Window hWnd, bool bEnable) {
    return EnableWindow(H(hWnd), bEnable) != FALSE;
}

bool IsIconic(Window hWnd) {
    return ::IsIconic(H(hWnd)) != FALSE;
}

uint32_t WindowDpi(Window hWnd) {
    return DpiOf(H(hWnd));
}

uint32_t Style(Window hWnd) {
    auto nStyle = static_cast<uint32_t>(GetWindowLongW(H(hWnd), GWL_STYLE));
    // Every list is owner-data to the system; the program sees the style it asked for.
    if (const WindowState* pState = StateOf(H(hWnd));
        pState != nullptr && pState->bList && !pState->bOwnerDataAsked) {
        nStyle &= ~static_cast<uint32_t>(LVS_OWNERDATA);
    }
    return nStyle;
}

Window SetFocus(Window hWnd) {
    return ::SetFocus(H(hWnd));
}

Window Focus() {
    return ::GetFocus();
}

bool SetForeground(Window hWnd) {
    HWND hRoot = GetAncestor(H(hWnd), GA_ROOT);
    return SetForegroundWindow(hRoot != nullptr ? hRoot : H(hWnd)) != FALSE;
}

void Invalidate(Window hWnd, const Rect* pRect, bool bErase) {
    if (pRect == nullptr) {
        InvalidateRect(H(hWnd), nullptr, bErase);
        return;
    }
    const RECT r{pRect->left, pRect->top, pRect->right, pRect->bottom};
    InvalidateRect(H(hWnd), &r, bErase);
}

void Update(Window hWnd) {
    UpdateWindow(H(hWnd));
}

void Destroy(Window hWnd) {
    DestroyWindow(H(hWnd));
}

intptr_t Send(Window hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_SETTEXT) {
        const std::wstring text = Widen(reinterpret_cast<const char*>(lParam));
        return SendMessageW(H(hWnd), message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return SendMessageW(H(hWnd), message, wParam, lParam);
}

Window CreateDialogWindow(const DialogLayout& layout, Window hOwner) {
    return CreateDialogFrom(layout, H(hOwner), &DialogProc, 0);
}

HWND CreateDialogFrom(const DialogLayout& layout, HWND hOwner, DLGPROC pfnProc, LPARAM lParam) {
    TemplateWriter out;
    const bool bFont = (layout.style & kDsSetFont) != 0;
    out.Word(1);
    out.Word(0xFFFF);
    out.Dword(layout.helpId);
    out.Dword(layout.exStyle);
    // Shown once placed and initialised.
    out.Dword(layout.style & ~WS_VISIBLE);
    out.Word(static_cast<WORD>(layout.controls.size()));
    out.Short(layout.x);
    out.Short(layout.y);
    out.Short(layout.cx);
    out.Short(layout.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(Widen(layout.caption));
    if (bFont) {
        out.Word(layout.pointSize);
        out.Word(layout.weight);
        out.Byte(layout.italic);
        out.Byte(layout.charset);
        out.Text(InstalledFace(layout.typeface));
    }
    for (const DialogControl& control : layout.controls) {
        out.AlignDword();
        out.Dword(control.helpId);
        out.Dword(control.exStyle);
        DWORD style = control.style;
        const bool bList = lstrcmpiA(control.windowClass.c_str(), "SysListView32") == 0;
        if (bList) {
            style |= LVS_OWNERDATA;
        }
        out.Dword(style);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<DWORD>(control.id));
        out.Text(Widen(control.windowClass));
        if (control.ordinal != 0) {
            out.Ordinal(control.ordinal);
        } else {
            out.Text(Widen(control.text));
        }
        out.Word(0);  // no creation data
    }
    HWND hDialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                              static_cast<LPCDLGTEMPLATEW>(out.Data()), hOwner,
                                              pfnProc, lParam);
    if (hDialog == nullptr) {
        return nullptr;
    }
    Subclass(hDialog);
    // The lists' rows are asked for by the dialog (their parent); their headers' owner-drawn
    // items by the lists.
    for (HWND hChild = GetWindow(hDialog, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        wchar_t szClass[64];
        GetClassNameW(hChild, szClass, static_cast<int>(std::size(szClass)));
        if (lstrcmpiW(szClass, WC_LISTVIEWW) == 0) {
            const int nID = GetDlgCtrlID(hChild);
            const auto asked = std::find_if(layout.controls.begin(), layout.controls.end(),
                                            [&](const DialogControl& c) { return c.id == nID; });
            AdoptList(hChild, asked != layout.controls.end() ? asked->style : 0);
        }
    }
    return hDialog;
}

void ShowDialog(Window hDialog) {
    HWND hWnd = H(hDialog);
    HWND hOwner = GetWindow(hWnd, GW_OWNER);
    RECT area{};
    if (hOwner != nullptr && IsWindowVisible(hOwner)) {
        GetWindowRect(hOwner, &area);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT frame{};
    GetWindowRect(hWnd, &frame);
    const int cx = frame.right - frame.left;
    const int cy = frame.bottom - frame.top;
    const WindowState* pState = StateOf(hWnd);
    if (pState == nullptr || !pState->bPlaced) {
        SetWindowPos(hWnd, nullptr, area.left + (area.right - area.left - cx) / 2,
                     std::max<LONG>(area.top, area.top + (area.bottom - area.top - cy) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hWnd, pState != nullptr && pState->bShowMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    SetForegroundWindow(hWnd);
}

void FocusFirstTabStop(Window hDialog) {
    if (HWND hFirst = GetNextDlgTabItem(H(hDialog), nullptr, FALSE)) {
        ::SetFocus(hFirst);
    }
}

bool RunModal(Window hDialog) {
    HWND hWnd = H(hDialog);
    WindowState* pState = Subclass(hWnd);
    if (pState == nullptr) {
        return false;
    }
    pState->bModal = true;
    HWND hOwner = GetWindow(hWnd, GW_OWNER);
    const bool bOwnerEnabled = hOwner != nullptr && IsWindowEnabled(hOwner);
    if (bOwnerEnabled) {
        EnableWindow(hOwner, FALSE);
    }
    bool bQuit = false;
    MSG msg;
    while (::IsWindow(hWnd) && !StateOf(hWnd)->bEnded) {
        const BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            bQuit = true;
            break;
        }
        if (bGot < 0) {
            break;
        }
        DispatchOne(msg);
    }
    // The owner comes back before the box goes, so that it is the one activated.
    if (bOwnerEnabled) {
        EnableWindow(hOwner, TRUE);
    }
    if (::IsWindow(hWnd)) {
        ShowWindow(hWnd, SW_HIDE);
    }
    return !bQuit;
}

void EndModal(Window hDialog) {
    if (WindowState* pState = StateOf(H(hDialog))) {
        pState->bEnded = true;
        PostMessageW(H(hDialog), WM_NULL, 0, 0);
    }
}

void AppendSystemMenu(Window hWnd, uint32_t nFlags, uint32_t nID, const char* pszUtf8) {
    HMENU hMenu = GetSystemMenu(H(hWnd), FALSE);
    if (hMenu == nullptr) {
        return;
    }
    if ((nFlags & MF_SEPARATOR) != 0) {
        AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    AppendMenuW(hMenu, nFlags, nID, Widen(pszUtf8).c_str());
}

void SetIcon(Window hWnd, bool bBig, Icon hIcon) {
    SendMessageW(H(hWnd), WM_SETICON, bBig ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(hIcon));
}

namespace {

// The thread whose waits WakePump ends: the window's, the one that pumps.
std::atomic<DWORD> g_nPumpThread{0};

}  // namespace

bool PumpOnce(int nWaitMs) {
    g_nPumpThread = GetCurrentThreadId();
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(nWaitMs), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        DispatchOne(msg);
    }
    return true;
}

void WakePump() {
    if (const DWORD nThread = g_nPumpThread) {
        PostThreadMessageW(nThread, WM_NULL, 0, 0);
    }
}

}  // namespace native
