// UTF-8 to UTF-16 and back, at the Win32 boundary of the class library (the file layer's
// conversion). Included only by sources that include <windows.h>.
#pragma once

#include <windows.h>

#include <string>

#include "platform/os/win32/Native.h"

namespace native {

inline std::wstring Widen(const char* pszUtf8, int nBytes = -1) {
    return os::native::Wide(pszUtf8, nBytes);
}

inline std::wstring Widen(const std::string& utf8) {
    return Widen(utf8.data(), static_cast<int>(utf8.size()));
}

inline std::string Narrow(const wchar_t* pszWide, int nChars = -1) {
    return os::native::Utf8(pszWide, nChars);
}

inline HWND H(void* p) {
    return static_cast<HWND>(p);
}

}  // namespace native
