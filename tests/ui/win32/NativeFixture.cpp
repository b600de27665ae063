/*
 * Creates bare windows and memory device contexts for tests, and plays the system's part towards
 * them by sending notifications, commands and list messages. The windows share one class whose
 * procedure is DefWindowProcW, so they add no behaviour of their own. Messages are sent, not
 * posted, so the receiver has finished when a helper returns and its result can be passed back.
 * What MakeWindow, MakePopup and MakeChild create goes to DestroyNative, and what MakeBitmapDc
 * returns goes to DeleteBitmapDc.
 */
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "tests/ui/win32/NativeFixture.h"

namespace fixture {
namespace {

// The static registers the class on the first call only, since a second registration under the
// same name would fail. The atom takes the place of the name: CreateWindowExW accepts it in the
// low word of the pointer.
const wchar_t* WindowClass() {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuarnelTestWindow";
        return RegisterClassW(&wc);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(atom));
}

std::string Narrow(const wchar_t* psz) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

}  // namespace

void* MakeWindow() {
    return CreateWindowExW(0, WindowClass(), L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void* MakePopup() {
    return CreateWindowExW(0, WindowClass(), L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void* MakeChild(void* hParent, int nID) {
    // For a child window the menu argument carries the control id, which NotifyParent later reads
    // back with GetDlgCtrlID.
    return CreateWindowExW(
        0, WindowClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, static_cast<HWND>(hParent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), GetModuleHandleW(nullptr), nullptr);
}

void DestroyNative(void* hWnd) {
    // Destroying a parent destroys its children too, so a child's handle may already be dead here;
    // the check turns that call into a no-op.
    if (IsWindow(static_cast<HWND>(hWnd))) {
        DestroyWindow(static_cast<HWND>(hWnd));
    }
}

bool NativeExists(void* hWnd) {
    return IsWindow(static_cast<HWND>(hWnd)) != FALSE;
}

// Only the bare NMHDR is sent, so nCode must be one whose handler reads nothing beyond the header.
intptr_t NotifyParent(void* hChild, uint32_t nCode) {
    HWND hWnd = static_cast<HWND>(hChild);
    NMHDR hdr{hWnd, static_cast<UINT_PTR>(GetDlgCtrlID(hWnd)), nCode};
    return SendMessageW(GetParent(hWnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// The zero lParam names no control, as with a command from a menu or an accelerator. Id and code
// are each cut to 16 bits.
intptr_t Command(void* hWnd, int nID, int nCode) {
    return SendMessageW(static_cast<HWND>(hWnd), WM_COMMAND, MAKEWPARAM(nID, nCode), 0);
}

// A title longer than 255 units is cut, as the buffer must also hold the zero.
std::string NativeTitle(void* hWnd) {
    wchar_t szTitle[256] = {};
    GetWindowTextW(static_cast<HWND>(hWnd), szTitle, 256);
    return Narrow(szTitle);
}

// With cchTextMax = 4 and a cell "abcdef", a list that ends its text properly leaves "abc" and a
// zero: three units come back and pTerminated is true. Without the zero all four units come back
// and it is false.
std::u16string ItemTextUnits(void* hList, int nRow, int nColumn, int cchTextMax,
                             bool* pTerminated) {
    // Units the list leaves alone keep a mark, so that a missing zero shows.
    std::vector<wchar_t> buffer(static_cast<size_t>(cchTextMax), L'\xFFFF');
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = buffer.data();
    item.cchTextMax = cchTextMax;
    SendMessageW(static_cast<HWND>(hList), LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    // The list may answer with a text of its own instead of filling the buffer.
    const wchar_t* pszText = item.pszText != nullptr ? item.pszText : buffer.data();
    std::u16string units;
    *pTerminated = false;
    // The limit holds for a text of the list's own as well, so a zero beyond cchTextMax units
    // counts as missing.
    for (int i = 0; i < cchTextMax; ++i) {
        if (pszText[i] == L'\0') {
            *pTerminated = true;
            break;
        }
        units.push_back(static_cast<char16_t>(pszText[i]));
    }
    return units;
}

void SetSystemRowCount(void* hList, int nCount) {
    SendMessageW(static_cast<HWND>(hList), LVM_SETITEMCOUNT, nCount, 0);
}

void ShowAndPaint(void* hWnd) {
    // The flags make the zero position and size ignored; the window is shown where it stands,
    // without being activated.
    SetWindowPos(static_cast<HWND>(hWnd), nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    RedrawWindow(static_cast<HWND>(hWnd), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool NeedsPaint(void* hWnd) {
    // With no rectangle and no erasing asked for, the query leaves the waiting region in place, so
    // asking does not change the answer.
    return GetUpdateRect(static_cast<HWND>(hWnd), nullptr, FALSE) != FALSE;
}

int TopRow(void* hList) {
    return static_cast<int>(SendMessageW(static_cast<HWND>(hList), LVM_GETTOPINDEX, 0, 0));
}

int RowsPerPage(void* hList) {
    return static_cast<int>(SendMessageW(static_cast<HWND>(hList), LVM_GETCOUNTPERPAGE, 0, 0));
}

void* MakeBitmapDc(int cx, int cy) {
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    // The bitmap is made to match the screen, because a new memory context holds a 1 by 1
    // monochrome bitmap and one made to match that would be monochrome too.
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, cx, cy);
    ReleaseDC(nullptr, hScreen);
    SelectObject(hDC, hBitmap);
    const RECT all{0, 0, cx, cy};
    FillRect(hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return hDC;
}

uint32_t PixelAt(void* hDC, int x, int y) {
    return GetPixel(static_cast<HDC>(hDC), x, y);
}

void DeleteBitmapDc(void* hDC) {
    // The context is the only record of the bitmap, so it is fetched before the context goes. The
    // bitmap is deleted last, as one still selected into a context cannot be deleted.
    HBITMAP hBitmap = static_cast<HBITMAP>(GetCurrentObject(static_cast<HDC>(hDC), OBJ_BITMAP));
    DeleteDC(static_cast<HDC>(hDC));
    DeleteObject(hBitmap);
}

}  // namespace fixture
