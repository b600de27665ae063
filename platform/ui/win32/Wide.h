// UTF-8 to UTF-16 and back, at the Win32 boundary of the class library. Included only by
// sources that include <windows.h>.
#pragma once

#include <windows.h>

#include <string>

namespace native {

inline std::wstring Widen(const char* pszUtf8, int nBytes = -1) {
    if (pszUtf8 == nullptr || nBytes == 0 || (nBytes < 0 && *pszUtf8 == '\0')) {
        return {};
    }
    const int nChars = MultiByteToWideChar(CP_UTF8, 0, pszUtf8, nBytes, nullptr, 0);
    std::wstring wide(static_cast<size_t>(nChars > 0 ? nChars : 0), L'\0');
    if (nChars > 0) {
        MultiByteToWideChar(CP_UTF8, 0, pszUtf8, nBytes, wide.data(), nChars);
    }
    if (nBytes < 0 && !wide.empty()) {
        wide.pop_back();  // the terminator counted in
    }
    return wide;
}

inline std::wstring Widen(const std::string& utf8) {
    return Widen(utf8.data(), static_cast<int>(utf8.size()));
}

inline std::string Narrow(const wchar_t* pszWide, int nChars = -1) {
    if (pszWide == nullptr || nChars == 0 || (nChars < 0 && *pszWide == L'\0')) {
        return {};
    }
    const int nBytes =
        WideCharToMultiByte(CP_UTF8, 0, pszWide, nChars, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes > 0 ? nBytes : 0), '\0');
    if (nBytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, pszWide, nChars, utf8.data(), nBytes, nullptr, nullptr);
    }
    if (nChars < 0 && !utf8.empty()) {
        utf8.pop_back();
    }
    return utf8;
}

inline HWND H(void* p) {
    return static_cast<HWND>(p);
}

}  // namespace native
