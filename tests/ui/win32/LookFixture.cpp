/*
 * Drives and reads live windows for tests through plain Win32 calls, so callers handle only void
 * pointers, strings and Box values. H turns the pointer back into a window handle, ToBox and
 * Narrow turn the results into plain types. Pixels are read from the window's own device context,
 * so PaintNow belongs after a change and before ClientPixel or PixelsOtherThan. AskedTip and
 * AskedEmptyText pose as the list and send its notifications to the parent, so they test the
 * parent's answer and not the list.
 */
#include "tests/ui/win32/LookFixture.h"

#include <windows.h>

#include <commctrl.h>

#include <vector>

namespace look {
namespace {

HWND H(void* hWnd) {
    return static_cast<HWND>(hWnd);
}

Box ToBox(const RECT& r) {
    return Box{r.left, r.top, r.right, r.bottom};
}

// The length -1 makes the system count the closing zero, which the last resize drops: "ab" gives n
// = 3 and a string of 2. A failed conversion gives n = 0 and an empty string.
std::string Narrow(const wchar_t* psz) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.empty() ? 0 : wide.size() - 1);
    return wide;
}

}  // namespace

uint32_t ClientPixel(void* hWnd, int x, int y) {
    HDC hDC = GetDC(H(hWnd));
    const COLORREF crPixel = GetPixel(hDC, x, y);
    ReleaseDC(H(hWnd), hDC);
    return crPixel;
}

// Right and bottom are exclusive, so a box 0, 0, 10, 2 covers 20 pixels. GetPixel returns
// CLR_INVALID outside the clipping region, and such a pixel counts as other unless that value is
// one of the two given.
int PixelsOtherThan(void* hWnd, const Box& box, uint32_t crOne, uint32_t crOther) {
    HDC hDC = GetDC(H(hWnd));
    int nOther = 0;
    for (long y = box.top; y < box.bottom; ++y) {
        for (long x = box.left; x < box.right; ++x) {
            const COLORREF cr = GetPixel(hDC, x, y);
            nOther += cr != crOne && cr != crOther;
        }
    }
    ReleaseDC(H(hWnd), hDC);
    return nOther;
}

uint32_t SystemColor(int nIndex) {
    return GetSysColor(nIndex);
}

Box RowBox(void* hList, int nRow) {
    RECT row{};
    // The message reads left as the choice of which part of the row is wanted, then overwrites it
    // with the answer.
    row.left = LVIR_BOUNDS;
    SendMessageW(H(hList), LVM_GETITEMRECT, nRow, reinterpret_cast<LPARAM>(&row));
    return ToBox(row);
}

Box ClientBox(void* hWnd) {
    RECT r{};
    GetClientRect(H(hWnd), &r);
    return ToBox(r);
}

Box BoxInParent(void* hWnd) {
    RECT r{};
    GetWindowRect(H(hWnd), &r);
    // A RECT lies in memory as two POINTs, hence the count of 2: both corners go from screen to
    // parent coordinates in one call.
    MapWindowPoints(nullptr, GetParent(H(hWnd)), reinterpret_cast<POINT*>(&r), 2);
    return ToBox(r);
}

// The buffer goes out holding the cell's text, cut to INFOTIPSIZE - 1 units, and is read back
// after the send. A parent that writes nothing therefore gives the cell's text back.
std::string AskedTip(void* hList, int nRow, const std::string& cellText) {
    wchar_t szTip[INFOTIPSIZE];
    const std::wstring cell = Widen(cellText);
    lstrcpynW(szTip, cell.c_str(), INFOTIPSIZE);
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = H(hList);
    tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(H(hList)));
    tip.hdr.code = LVN_GETINFOTIPW;
    // An empty cell text stands for a cell shown in full; otherwise the flag is clear and the
    // buffer holds the folded text.
    tip.dwFlags = cell.empty() ? LVGIT_UNFOLDED : 0;
    tip.pszText = szTip;
    tip.cchTextMax = INFOTIPSIZE;
    tip.iItem = nRow;
    SendMessageW(GetParent(H(hList)), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
    return Narrow(szTip);
}

// The markup starts zeroed, so a parent that leaves it alone yields an empty text, and pAnswered
// tells that apart from an answer that is empty.
std::string AskedEmptyText(void* hList, bool* pAnswered) {
    NMLVEMPTYMARKUP markup{};
    markup.hdr.hwndFrom = H(hList);
    markup.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(H(hList)));
    markup.hdr.code = LVN_GETEMPTYMARKUP;
    *pAnswered = SendMessageW(GetParent(H(hList)), WM_NOTIFY, markup.hdr.idFrom,
                              reinterpret_cast<LPARAM>(&markup)) != 0;
    return Narrow(markup.szMarkup);
}

void* FooterOf(void* hList) {
    return FindWindowExW(GetParent(H(hList)), nullptr, L"QuarnelListFooter", nullptr);
}

// Walks the calling thread's top-level windows, so a tooltip created on another thread is not
// found. A lambda passed as a callback cannot capture, so the footer and the result travel through
// lParam in Search.
std::string FooterTip(void* hFooter) {
    // A tooltip's owner is a top-level window, whatever child it is made for: its tools say
    // which window they stand over.
    struct Search {
        HWND hFooter;
        std::string text;
    } search{H(hFooter), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[64];
            GetClassNameW(hWnd, szClass, 64);
            // Returning TRUE moves on to the next window; FALSE further down ends the walk at the
            // first match.
            if (lstrcmpiW(szClass, TOOLTIPS_CLASSW) != 0) {
                return TRUE;
            }
            const int nTools = static_cast<int>(SendMessageW(hWnd, TTM_GETTOOLCOUNT, 0, 0));
            for (int i = 0; i < nTools; ++i) {
                std::vector<wchar_t> text(4096, L'\0');
                TTTOOLINFOW tool{};
                tool.cbSize = TTTOOLINFOW_V2_SIZE;
                // The tooltip copies the tool's text into this buffer, which is fresh for each
                // tool so no text carries over from the one before.
                tool.lpszText = text.data();
                if (SendMessageW(hWnd, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)) &&
                    tool.uId == reinterpret_cast<UINT_PTR>(pSearch->hFooter)) {
                    pSearch->text = Narrow(text.data());
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// Grows the wanted client size by the frame that the window's styles call for: with 8 pixels on
// each side, cx = 300 becomes -8 to 308, a width of 316. FALSE means no menu bar is allowed for,
// and scroll bars are not counted either.
void ResizeClient(void* hWnd, int cx, int cy) {
    RECT r{0, 0, cx, cy};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(H(hWnd), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(H(hWnd), GWL_EXSTYLE)));
    SetWindowPos(H(hWnd), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sent straight to the window, so no WM_CHAR follows and the thread's key state stays as it was.
// The 1 is the repeat count; the key-up adds the two top bits, for a key that was down and is now
// released.
void Press(void* hWnd, unsigned nKey) {
    SendMessageW(H(hWnd), WM_KEYDOWN, nKey, 1);
    SendMessageW(H(hWnd), WM_KEYUP, nKey, 0xC0000001);
}

void Select(void* hList, int nRow) {
    LVITEMW item{};
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Only the states named in the mask change, so the row's other states are kept.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(H(hList), LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
}

// RDW_UPDATENOW makes the painting happen before the call returns, children included, without a
// message loop.
void PaintNow(void* hWnd) {
    RedrawWindow(H(hWnd), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace look
