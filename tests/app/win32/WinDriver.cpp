#include <windows.h>

#include <commctrl.h>

#include <map>

#include "tests/app/win32/WinDriver.h"

namespace windriver {
namespace {

std::map<UINT_PTR, std::function<void()>>& Steps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

void CALLBACK RunStep(HWND, UINT, UINT_PTR nTimer, DWORD) {
    KillTimer(nullptr, nTimer);
    auto it = Steps().find(nTimer);
    if (it == Steps().end()) {
        return;
    }
    std::function<void()> step = std::move(it->second);
    Steps().erase(it);
    step();
}

std::string Narrow(const wchar_t* psz) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

void Click(HWND hWnd, POINT at) {
    const LPARAM lParam = MAKELPARAM(at.x, at.y);
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    SendMessageW(hWnd, WM_LBUTTONUP, 0, lParam);
}

HWND FindMessageBox(HWND hOwner) {
    struct Search {
        HWND hOwner;
        HWND hFound;
    } search{GetAncestor(hOwner, GA_ROOT), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[16];
            GetClassNameW(hWnd, szClass, 16);
            if (lstrcmpW(szClass, L"#32770") == 0 && GetWindow(hWnd, GW_OWNER) == pSearch->hOwner &&
                IsWindowVisible(hWnd) && GetDlgItem(hWnd, 0xFFFF) != nullptr) {
                pSearch->hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

}  // namespace

void After(int nMs, std::function<void()> step) {
    const UINT_PTR nTimer = SetTimer(nullptr, 0, static_cast<UINT>(nMs), &RunStep);
    Steps()[nTimer] = std::move(step);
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
    SendMessageW(static_cast<HWND>(hList), LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    return Narrow(szText);
}

void ClickHeading(void* hList, int nColumn) {
    HWND hHeader =
        reinterpret_cast<HWND>(SendMessageW(static_cast<HWND>(hList), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageW(hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&r));
    Click(hHeader, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void ClickButton(void* hButton) {
    RECT r{};
    GetClientRect(static_cast<HWND>(hButton), &r);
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
    HMENU hMenu = GetSystemMenu(GetAncestor(static_cast<HWND>(hWnd), GA_ROOT), FALSE);
    return hMenu != nullptr && GetMenuState(hMenu, nCommand, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

}  // namespace windriver
