/*
 * Sends mouse and key messages straight to a window with SendMessageW, which returns once the
 * window has handled them, so a caller can check the outcome at once. Windows travel as void* and
 * are cast to HWND at each Win32 call, while text passes through native::Narrow and native::Widen.
 * The context menu is read from a timer set before the menu opens, and the PNG reader starts GDI+
 * itself before it decodes. std::min and std::max are brought in ahead of gdiplus.h because its
 * headers call both unqualified.
 */
#include <windows.h>

#include <objidl.h>
#include <algorithm>

using std::max;
using std::min;
#include <gdiplus.h>

#include "chart/win32/GdiplusCanvas.h"
#include "platform/ui/win32/Wide.h"
#include "tests/app/win32/WinDriver.h"
#include "tests/chart/win32/ChartDriver.h"

namespace chartdriver {

void click(void* hWnd, int x, int y) {
    // Packs x into the low word and y into the high word, in client coordinates as button messages
    // carry them.
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(static_cast<HWND>(hWnd), WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The key state is 0 here because the left button is no longer held at its release.
    SendMessageW(static_cast<HWND>(hWnd), WM_LBUTTONUP, 0, at);
}

void Key(void* hWnd, unsigned nKey) {
    SendMessageW(static_cast<HWND>(hWnd), WM_KEYDOWN, nKey, 1);
    // Bits 30 and 31 say that the key was down before and is now going up; the low 1 is the repeat
    // count.
    SendMessageW(static_cast<HWND>(hWnd), WM_KEYUP, nKey, 0xC0000001);
}

bool IsWindow(void* hWnd) {
    // The leading :: picks the Win32 function; without it the name would find this one and
    // recurse.
    return hWnd != nullptr && ::IsWindow(static_cast<HWND>(hWnd));
}

bool isVisible(void* hWnd) {
    return IsWindowVisible(static_cast<HWND>(hWnd)) != FALSE;
}

std::string className(void* hWnd) {
    // Zeroed, so a failed call reads as an empty name.
    wchar_t szClass[256] = {};
    GetClassNameW(static_cast<HWND>(hWnd), szClass, 256);
    return native::Narrow(szClass);
}

std::string title(void* hWnd) {
    wchar_t szTitle[2048] = {};
    // A title longer than 2047 characters comes back cut, as the count includes the terminator.
    GetWindowTextW(static_cast<HWND>(hWnd), szTitle, 2048);
    return native::Narrow(szTitle);
}

void* owner(void* hWnd) {
    // GW_OWNER asks for the owner of a top-level window, not a parent, and gives null when there
    // is none.
    return GetWindow(static_cast<HWND>(hWnd), GW_OWNER);
}

std::vector<std::string> contextMenuItems(void* hWnd) {
    std::vector<std::string> items;
    // The menu runs its own loop: the look at it comes from a timer inside that loop.
    windriver::After(100, [&items] {
        items = windriver::PopupMenuItems();
        windriver::ClosePopupMenu();
    });
    RECT r{};
    GetClientRect(static_cast<HWND>(hWnd), &r);
    // A client rectangle starts at (0, 0), so half of right and bottom is its centre.
    // WM_CONTEXTMENU wants screen coordinates, hence the conversion that follows.
    POINT at{r.right / 2, r.bottom / 2};
    ClientToScreen(static_cast<HWND>(hWnd), &at);
    SendMessageW(static_cast<HWND>(hWnd), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                 MAKELPARAM(at.x, at.y));
    return items;
}

// Leaves the outputs untouched if GDI+ does not start or the file cannot be opened. If only the
// locking fails, it returns false with the size set and the pixels all 0.
bool readPng(const std::string& path, int* pnWidth, int* pnHeight, std::vector<uint32_t>* pPixels) {
    namespace gp = Gdiplus;
    namespace gpx = Gdiplus::DllExports;
    if (!chartwin::startGdiplus()) {
        return false;
    }
    gp::GpBitmap* pBitmap = nullptr;
    if (gpx::GdipCreateBitmapFromFile(native::Widen(path).c_str(), &pBitmap) != gp::Ok) {
        return false;
    }
    UINT cx = 0;
    UINT cy = 0;
    gpx::GdipGetImageWidth(pBitmap, &cx);
    gpx::GdipGetImageHeight(pBitmap, &cy);
    pPixels->assign(static_cast<size_t>(cx) * cy, 0);
    const gp::Rect all(0, 0, static_cast<INT>(cx), static_cast<INT>(cy));
    gp::BitmapData data{};
    bool bRead = false;
    // Locking as 32bppRGB makes GDI+ convert whatever format the file has, so the loop can read
    // one uint32_t per pixel.
    if (gpx::GdipBitmapLockBits(pBitmap, &all, gp::ImageLockModeRead, PixelFormat32bppRGB, &data) ==
        gp::Ok) {
        for (UINT y = 0; y < cy; ++y) {
            // Stride is signed and negative for a bottom-up buffer, so the row offset is computed
            // in ptrdiff_t; unsigned arithmetic would wrap.
            const auto* pRow = reinterpret_cast<const uint32_t*>(
                static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
            // The top byte of a 32bppRGB pixel has no defined meaning and is masked off, so
            // colours compare equal as 0x00RRGGBB.
            for (UINT x = 0; x < cx; ++x) {
                (*pPixels)[static_cast<size_t>(y) * cx + x] = pRow[x] & 0xFFFFFF;
            }
        }
        gpx::GdipBitmapUnlockBits(pBitmap, &data);
        bRead = true;
    }
    // Reached whether or not the lock succeeded; GDI+ keeps the file open until the image is
    // disposed of.
    gpx::GdipDisposeImage(pBitmap);
    *pnWidth = static_cast<int>(cx);
    *pnHeight = static_cast<int>(cy);
    return bRead;
}

}  // namespace chartdriver
