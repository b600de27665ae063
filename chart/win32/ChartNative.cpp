/*
 * Wraps the Win32 calls a chart window needs, so that its callers work with plain handles,
 * std::string and an Events object. createChartWindow passes the Events pointer to the system,
 * chartProc stores it in the window's user data at WM_NCCREATE, and later messages become calls on
 * it until WM_NCDESTROY clears it. The Events object must therefore live as long as the window. A
 * new window is hidden until showInFront. The remaining functions are independent helpers for
 * painting, menus, dialogs and the clipboard.
 */
#include "chart/win32/ChartNative.h"

#include <windows.h>
#include <windowsx.h>

#include <commdlg.h>

#include <algorithm>

#include "platform/ui/win32/Wide.h"

namespace chartnative {
namespace {

constexpr wchar_t kClassName[] = L"QuarnelChart";
constexpr UINT kProgramIcon = 128;  // IDR_MAINFRAME of the program's resources

HWND H(Window hWnd) {
    return static_cast<HWND>(hWnd);
}

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it.
Events* eventsOf(HWND hWnd) {
    return reinterpret_cast<Events*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

unsigned modifiers(WPARAM wParam) {
    return ((wParam & MK_SHIFT) ? kShift : 0) | ((wParam & MK_CONTROL) ? kControl : 0);
}

// Key messages carry no Shift or Control flags as mouse messages do, so the state is asked for; a
// negative value means the key is down.
unsigned keyModifiers() {
    return (GetKeyState(VK_SHIFT) < 0 ? kShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? kControl : 0);
}

Key keyOf(WPARAM nKey) {
    switch (nKey) {
        case VK_ESCAPE:
            return Key::Escape;
        case VK_HOME:
            return Key::Home;
        case VK_LEFT:
            return Key::Left;
        case VK_RIGHT:
            return Key::Right;
        case VK_UP:
            return Key::Up;
        case VK_DOWN:
            return Key::Down;
        // + and - on the main rows and on the keypad.
        case VK_ADD:
        case VK_OEM_PLUS:
            return Key::ZoomIn;
        case VK_SUBTRACT:
        case VK_OEM_MINUS:
            return Key::ZoomOut;
        case VK_PRIOR:
            return Key::PageUp;
        case VK_NEXT:
            return Key::PageDown;
        default:
            return Key::Other;
    }
}

void onMouse(HWND hWnd, Events* pEvents, Mouse what, WPARAM wParam, LPARAM lParam) {
    // Windows does not move the keyboard focus on a click by itself; without this the chart's keys
    // would not work after one.
    if (what == Mouse::LeftDown || what == Mouse::MiddleDown) {
        SetFocus(hWnd);
    }
    if (what == Mouse::Move) {
        // WM_MOUSELEAVE once the mouse leaves; asked again at each move after one.
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hWnd;
        TrackMouseEvent(&track);
    }
    // The coordinates are signed: while the mouse is captured it can be left of or above the
    // window. LOWORD would turn -5 into 65531.
    pEvents->onMouse(what, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), modifiers(wParam),
                     (wParam & (MK_LBUTTON | MK_MBUTTON)) != 0);
}

// One window procedure: each message handed to the window's object.
LRESULT CALLBACK chartProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This message goes on to DefWindowProcW below, whose result lets the creation continue;
    // returning 0 here would cancel it.
    if (message == WM_NCCREATE) {
        auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    Events* pEvents = eventsOf(hWnd);
    // Some messages, such as the first WM_GETMINMAXINFO, come before WM_NCCREATE, when there is no
    // object to call yet.
    if (pEvents == nullptr) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            // BeginPaint also marks the area as painted; without it Windows would keep sending
            // WM_PAINT.
            HDC hDC = BeginPaint(hWnd, &ps);
            pEvents->onPaint(hDC, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                             ps.rcPaint.bottom);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // The back bitmap covers every pixel: nothing to erase, no flicker.
            return 1;
        case WM_SIZE:
            // Minimizing reports a size of 0 by 0; skipping it keeps the last real size.
            if (wParam != SIZE_MINIMIZED) {
                pEvents->onSize(LOWORD(lParam), HIWORD(lParam));
            }
            return 0;
        case WM_LBUTTONDOWN:
            onMouse(hWnd, pEvents, Mouse::LeftDown, wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
            onMouse(hWnd, pEvents, Mouse::LeftUp, wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            onMouse(hWnd, pEvents, Mouse::LeftDouble, wParam, lParam);
            return 0;
        case WM_MBUTTONDOWN:
            onMouse(hWnd, pEvents, Mouse::MiddleDown, wParam, lParam);
            return 0;
        case WM_MBUTTONUP:
            onMouse(hWnd, pEvents, Mouse::MiddleUp, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            onMouse(hWnd, pEvents, Mouse::Move, wParam, lParam);
            return 0;
        case WM_MOUSELEAVE:
            pEvents->onMouse(Mouse::Leave, 0, 0, 0, false);
            return 0;
        case WM_MOUSEWHEEL: {
            // Unlike the other mouse messages, the wheel gives screen coordinates.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hWnd, &at);
            // One notch counts as 1.0. The division is in floating point so that finer wheels are
            // not lost: a delta of 60 gives 0.5, where whole numbers would give 0.
            pEvents->onWheel(at.x, at.y,
                             GET_WHEEL_DELTA_WPARAM(wParam) / static_cast<double>(WHEEL_DELTA),
                             modifiers(GET_KEYSTATE_WPARAM(wParam)));
            return 0;
        }
        case WM_KEYDOWN:
            // A key the object does not take goes on to the default handling.
            if (pEvents->onKey(keyOf(wParam), keyModifiers())) {
                return 0;
            }
            break;
        case WM_CONTEXTMENU: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // -1 means the menu was asked for from the keyboard, with no mouse position; it then
            // opens at the middle of the client area, at 400, 300 for one of 800 by 600.
            if (lParam == -1) {
                RECT client{};
                GetClientRect(hWnd, &client);
                at = {client.right / 2, client.bottom / 2};
                ClientToScreen(hWnd, &at);
            }
            pEvents->onContextMenu(at.x, at.y);
            return 0;
        }
        case WM_DPICHANGED: {
            // The new resolution comes first: SetWindowPos sends WM_SIZE before it returns, and
            // onSize should already find the new one.
            pEvents->onDpiChanged(HIWORD(wParam));
            const auto* pSuggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hWnd, nullptr, pSuggested->left, pSuggested->top,
                         pSuggested->right - pSuggested->left, pSuggested->bottom - pSuggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
            pInfo->ptMinTrackSize = {320, 240};
            return 0;
        }
        case WM_NCDESTROY:
            // Cleared before the callback, and pEvents is not used after it, so the object may
            // delete itself in onDestroyed.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            pEvents->onDestroyed();
            break;
        default:
            break;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

bool registerChartClass() {
    // Registered at the first call; the result is kept, so a failure is not tried again.
    static const bool bRegistered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;  // a double click shows everything
        wc.lpfnWndProc = &chartProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    return bRegistered;
}

// A copy of bytes that the clipboard can own.
HGLOBAL globalCopy(const std::string& bytes) {
    // The clipboard needs movable memory. At least one byte is asked for, as a movable block of
    // size 0 cannot be locked.
    HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
    if (hMemory == nullptr) {
        return nullptr;
    }
    void* p = GlobalLock(hMemory);
    if (p == nullptr) {
        GlobalFree(hMemory);
        return nullptr;
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(p));
    GlobalUnlock(hMemory);
    return hMemory;
}

}  // namespace

Window createChartWindow(Window hOwner, Events* pEvents, int cx, int cy) {
    if (!registerChartClass()) {
        return nullptr;
    }
    // cx and cy are given for 96 dpi and scaled to the owner's screen: 1000 becomes 1500 at 144
    // dpi.
    const UINT nDpi = hOwner != nullptr ? GetDpiForWindow(H(hOwner)) : 96;
    HWND hWnd = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, MulDiv(cx, static_cast<int>(nDpi), 96),
                                MulDiv(cy, static_cast<int>(nDpi), 96), H(hOwner), nullptr,
                                GetModuleHandleW(nullptr), pEvents);
    if (hWnd == nullptr) {
        return nullptr;
    }
    // The program's icon, as the dialog shows it; else the program's own resource.
    HICON hBig = nullptr;
    HICON hSmall = nullptr;
    if (hOwner != nullptr) {
        hBig = reinterpret_cast<HICON>(SendMessageW(H(hOwner), WM_GETICON, ICON_BIG, 0));
        hSmall = reinterpret_cast<HICON>(SendMessageW(H(hOwner), WM_GETICON, ICON_SMALL, 0));
    }
    // The small icon has no resource of its own here: where the owner gave none, the big one
    // serves for both. LR_SHARED leaves the loaded icon to the system, so nobody has to destroy
    // it.
    if (hBig == nullptr) {
        hBig =
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                          IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    }
    if (hBig != nullptr) {
        SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hBig));
        SendMessageW(hWnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(hSmall != nullptr ? hSmall : hBig));
    }
    return hWnd;
}

void destroy(Window hWnd) {
    if (hWnd != nullptr) {
        // WM_NCDESTROY is handled inside this call, so onDestroyed has already run when it
        // returns.
        DestroyWindow(H(hWnd));
    }
}

void setTitle(Window hWnd, const std::string& title) {
    SetWindowTextW(H(hWnd), native::Widen(title).c_str());
}

std::string title(Window hWnd) {
    // Holds 2047 characters and the ending null; a longer title comes back cut.
    wchar_t szTitle[2048] = {};
    GetWindowTextW(H(hWnd), szTitle, 2048);
    return native::Narrow(szTitle);
}

void invalidate(Window hWnd) {
    // Just marks the window for painting; several calls before the next WM_PAINT end in one
    // repaint.
    InvalidateRect(H(hWnd), nullptr, FALSE);
}

unsigned dpiOf(Window hWnd) {
    const UINT nDpi = GetDpiForWindow(H(hWnd));
    // GetDpiForWindow gives 0 for an invalid window; 96 keeps callers from scaling by zero.
    return nDpi != 0 ? nDpi : 96;
}

void clientSize(Window hWnd, int* pcx, int* pcy) {
    RECT client{};
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    GetClientRect(H(hWnd), &client);
    *pcx = client.right;
    *pcy = client.bottom;
}

void capture(Window hWnd, bool bOn) {
    if (bOn) {
        // Capture is released only while this window holds it, so that another window does not
        // lose its own.
        SetCapture(H(hWnd));
    } else if (GetCapture() == H(hWnd)) {
        ReleaseCapture();
    }
}

void focus(Window hWnd) {
    SetFocus(H(hWnd));
}

void showInFront(Window hWnd) {
    // SW_SHOW would leave a minimized window minimized.
    ShowWindow(H(hWnd), IsIconic(H(hWnd)) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(H(hWnd));
    SetActiveWindow(H(hWnd));
    SetFocus(H(hWnd));
}

Window activeWindow() {
    // Sees windows of the calling thread only; null while another program is in front.
    return GetActiveWindow();
}

void blit(Dc hTarget, int left, int top, int right, int bottom, Dc hSource) {
    // Source and target use the same coordinates, so the source must be laid out like the window;
    // right and bottom lie just outside the area.
    BitBlt(static_cast<HDC>(hTarget), left, top, right - left, bottom - top,
           static_cast<HDC>(hSource), left, top, SRCCOPY);
}

void fillWhite(Dc hTarget, int left, int top, int right, int bottom) {
    const RECT r{left, top, right, bottom};
    FillRect(static_cast<HDC>(hTarget), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

int popupMenu(Window hWnd, int x, int y, const std::vector<MenuItem>& items) {
    HMENU hMenu = CreatePopupMenu();
    if (hMenu == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].text.empty()) {
            AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        } else {
            // Command numbers start at 1 because TrackPopupMenu returns 0 when nothing was chosen.
            // The third item has number 3 and comes back as index 2; a dismissed menu gives -1.
            // Separators count as items, so the result indexes the list passed in.
            AppendMenuW(hMenu, MF_STRING | (items[i].bEnabled ? 0 : MF_GRAYED), i + 1,
                        native::Widen(items[i].text).c_str());
        }
    }
    const int nChosen = static_cast<int>(TrackPopupMenu(
        hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, x, y, 0, H(hWnd), nullptr));
    DestroyMenu(hMenu);
    return nChosen - 1;
}

std::string chooseSaveName(Window hWnd, const std::string& title, const std::string& proposed,
                           const std::string& filterName, const std::string& extension) {
    // As long as the longest path the system opens.
    std::wstring name = native::Widen(proposed);
    // The buffer carries the proposed name in and the chosen one out; the zeros added here end the
    // proposal.
    name.resize(32768, L'\0');
    const std::wstring wideTitle = native::Widen(title);
    const std::wstring wideExtension = native::Widen(extension);
    // The filter is a pair of texts, each ended by a null, with one more null after the last: "CSV
    // (*.csv)", null, "*.csv", null, null. The nulls are appended as characters because a literal
    // would be cut at the first one.
    const std::wstring filter = native::Widen(filterName) + L" (*." + wideExtension + L")" + L'\0' +
                                L"*." + wideExtension + L'\0' + L'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = H(hWnd);
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrTitle = wideTitle.c_str();
    ofn.lpstrDefExt = wideExtension.c_str();
    ofn.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // Cancelling and failing look the same to the caller: an empty name.
    if (!GetSaveFileNameW(&ofn)) {
        return {};
    }
    // c_str() makes the conversion stop at the first null instead of taking in the whole buffer.
    return native::Narrow(name.c_str());
}

void warn(Window hWnd, const std::string& title, const std::string& text) {
    MessageBoxW(H(hWnd), native::Widen(text).c_str(), native::Widen(title).c_str(),
                MB_OK | MB_ICONWARNING);
}

bool setClipboardPicture(Window hWnd, const std::string& dib, const std::string& png) {
    if (!OpenClipboard(H(hWnd))) {
        return false;
    }
    // Also makes this window the clipboard's owner, which placing data requires.
    EmptyClipboard();
    bool bDone = false;
    if (HGLOBAL hDib = globalCopy(dib)) {
        // Once SetClipboardData succeeds the memory belongs to the system and must not be freed;
        // after a failure it is still ours.
        bDone = SetClipboardData(CF_DIB, hDib) != nullptr;
        if (!bDone) {
            GlobalFree(hDib);
        }
    }
    // The PNG is an extra beside the bitmap: without it, or when it cannot be placed, the result
    // still depends on the bitmap alone.
    if (HGLOBAL hPng = png.empty() ? nullptr : globalCopy(png)) {
        if (SetClipboardData(RegisterClipboardFormatW(L"PNG"), hPng) == nullptr) {
            GlobalFree(hPng);
        }
    }
    CloseClipboard();
    return bDone;
}

// Lasts while the thread handles no messages; a mouse move handled meanwhile would set the window
// class's arrow again.
WaitCursor::WaitCursor() : m_before(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() {
    SetCursor(static_cast<HCURSOR>(m_before));
}

}  // namespace chartnative
