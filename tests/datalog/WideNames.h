// A folder's names as the system lists them, in UTF-16, for the Windows tests whose sources
// include the file layer's headers and so cannot include <windows.h> (WideNamesFixture.cpp).
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

// The names in the folder at the UTF-8 path, "." and ".." left out, sorted; empty when it
// cannot be listed.
std::vector<std::wstring> WideNamesIn(const std::string& folder);

#endif  // _WIN32
