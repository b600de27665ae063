/*
 * Lists a folder through the wide search calls and sorts the names by UTF-16 code unit, so the
 * result does not depend on the order the file system gives.
 */
#ifdef _WIN32

#include "tests/datalog/WideNames.h"

#include <windows.h>

#include <algorithm>

std::vector<std::wstring> WideNamesIn(const std::string& folder) {
    std::vector<std::wstring> names;
    const int nChars = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0);
    std::wstring pattern(static_cast<size_t>(nChars > 0 ? nChars : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, pattern.data(), nChars);
    // The converted length counts the terminating zero; left in, it would end the search pattern
    // before the wildcard.
    pattern.resize(pattern.size() - 1);
    pattern += L"\\*";
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

#endif  // _WIN32
