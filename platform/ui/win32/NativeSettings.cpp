// The registry for the settings: integers as REG_DWORD, texts as REG_SZ, lists as
// REG_MULTI_SZ; RegGetValueW checks the type asked for, so a value of another type reads as
// absent. Window places over the system's placement, whose normal rectangle is in the work
// area's coordinates (the desktop's without the task bar); the places given and taken here
// are in the screen's, which the screens' work areas are given in.
#include "platform/ui/win32/NativeSettings.h"

#include <windows.h>

#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {
namespace {

// The value's data as the type asks, or nothing; texts come back with their zeros.
bool Load(const std::string& key, const char* pszName, DWORD dwFlags, std::wstring& data) {
    const std::wstring wideKey = Widen(key);
    const std::wstring name = Widen(pszName);
    for (int nTry = 0; nTry < 3; ++nTry) {  // the value may grow between the two calls
        DWORD cbData = 0;
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), name.c_str(), dwFlags,
                                      nullptr, nullptr, &cbData);
        if (status != ERROR_SUCCESS) {
            return false;
        }
        data.assign(cbData / sizeof(wchar_t) + 2, L'\0');
        cbData = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), name.c_str(), dwFlags, nullptr,
                              data.data(), &cbData);
        if (status == ERROR_SUCCESS) {
            data.resize(cbData / sizeof(wchar_t));
            return true;
        }
        if (status != ERROR_MORE_DATA) {
            return false;
        }
    }
    return false;
}

bool Store(const std::string& key, const char* pszName, DWORD dwType, const void* pData,
           DWORD cbData) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &hKey, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = RegSetValueExW(hKey, Widen(pszName).c_str(), 0, dwType,
                                          static_cast<const BYTE*>(pData), cbData);
    RegCloseKey(hKey);
    return status == ERROR_SUCCESS;
}

// How far the workspace's origin is from the screen's: a task bar at the left or the top.
POINT WorkspaceOffset(HWND hWnd) {
    if ((GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) {
        return POINT{0, 0};  // a tool window's placement is in the screen's coordinates
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR hMonitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (hMonitor == nullptr || !GetMonitorInfoW(hMonitor, &info)) {
        return POINT{0, 0};
    }
    return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

BOOL CALLBACK AddWorkArea(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam) {
    auto& areas = *reinterpret_cast<std::vector<Rect>*>(lParam);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(hMonitor, &info)) {
        const Rect area{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
        if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            areas.insert(areas.begin(), area);
        } else {
            areas.push_back(area);
        }
    }
    return TRUE;
}

}  // namespace

bool ReadRegistryInt(const std::string& key, const char* pszName, int32_t& nValue) {
    DWORD dwValue = 0;
    DWORD cbData = sizeof dwValue;
    if (RegGetValueW(HKEY_CURRENT_USER, Widen(key).c_str(), Widen(pszName).c_str(),
                     RRF_RT_REG_DWORD, nullptr, &dwValue, &cbData) != ERROR_SUCCESS) {
        return false;
    }
    // Kept as the integer's 32 bits: a place left of the first screen is negative.
    nValue = static_cast<int32_t>(dwValue);
    return true;
}

bool ReadRegistryText(const std::string& key, const char* pszName, std::string& text) {
    std::wstring data;
    if (!Load(key, pszName, RRF_RT_REG_SZ, data)) {
        return false;
    }
    text = Narrow(data.c_str());
    return true;
}

bool ReadRegistryTexts(const std::string& key, const char* pszName,
                       std::vector<std::string>& texts) {
    std::wstring data;
    if (!Load(key, pszName, RRF_RT_REG_MULTI_SZ, data)) {
        return false;
    }
    texts.clear();
    // Texts one after another, each ended by a zero; an empty one ends the list.
    for (size_t nStart = 0; nStart < data.size() && data[nStart] != L'\0';) {
        const size_t nEnd = data.find(L'\0', nStart);
        const size_t nLength = (nEnd == std::wstring::npos ? data.size() : nEnd) - nStart;
        texts.push_back(Narrow(data.c_str() + nStart, static_cast<int>(nLength)));
        nStart += nLength + 1;
    }
    return true;
}

bool WriteRegistryInt(const std::string& key, const char* pszName, int32_t nValue) {
    const auto dwValue = static_cast<DWORD>(nValue);
    return Store(key, pszName, REG_DWORD, &dwValue, sizeof dwValue);
}

bool WriteRegistryText(const std::string& key, const char* pszName, const std::string& text) {
    const std::wstring wide = Widen(text);
    return Store(key, pszName, REG_SZ, wide.c_str(),
                 static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

bool WriteRegistryTexts(const std::string& key, const char* pszName,
                        const std::vector<std::string>& texts) {
    std::wstring data;
    for (const std::string& text : texts) {
        if (!text.empty()) {
            data += Widen(text);
            data += L'\0';
        }
    }
    data += L'\0';
    return Store(key, pszName, REG_MULTI_SZ, data.c_str(),
                 static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

bool DeleteRegistryTree(const std::string& key) {
    const std::wstring wideKey = Widen(key);
    // Named, the key goes with what is below it.
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, wideKey.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool GetWindowPlace(Window hWindow, Rect& rcNormal, bool& bMaximized) {
    const HWND hWnd = H(hWindow);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (hWnd == nullptr || !GetWindowPlacement(hWnd, &placement)) {
        return false;
    }
    const POINT offset = WorkspaceOffset(hWnd);
    const RECT& rc = placement.rcNormalPosition;
    rcNormal =
        Rect{rc.left + offset.x, rc.top + offset.y, rc.right + offset.x, rc.bottom + offset.y};
    bMaximized = IsZoomed(hWnd) != FALSE ||
                 (IsIconic(hWnd) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
    return true;
}

bool SetWindowPlace(Window hWindow, const Rect& rcNormal, bool bMaximized) {
    const HWND hWnd = H(hWindow);
    WindowState* pState = Subclass(hWnd);
    if (hWnd == nullptr || pState == nullptr) {
        return false;
    }
    SetWindowPos(hWnd, nullptr, rcNormal.left, rcNormal.top, rcNormal.right - rcNormal.left,
                 rcNormal.bottom - rcNormal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    pState->bPlaced = true;
    pState->bShowMaximized = bMaximized;
    return true;
}

std::vector<Rect> ScreenWorkAreas() {
    std::vector<Rect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

}  // namespace native
