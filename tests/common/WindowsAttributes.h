// A file's hidden attribute on Windows, for tests whose sources include the file layer's
// headers and so cannot include <windows.h>.
#pragma once

#ifdef _WIN32

#include <string>

#include "tests/common/TempFiles.h"

extern "C" __declspec(dllimport) unsigned long __stdcall GetFileAttributesW(const wchar_t* pszPath);

inline bool IsHidden(const std::string& path) {
    constexpr unsigned long kHidden = 0x2;
    const unsigned long attributes = GetFileAttributesW(PathOfUtf8(path).c_str());
    return attributes != 0xFFFFFFFFul && (attributes & kHidden) != 0;
}

#endif
