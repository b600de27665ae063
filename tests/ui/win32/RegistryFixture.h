// The registry as a Windows tool sees it, for the settings' tests: plain types only, as the
// class library's headers and <windows.h> cannot meet in one source. Keys are below
// HKEY_CURRENT_USER; names and texts UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace registry_fixture {

enum class Kind { None, Dword, Qword, Text, Texts, Binary, Other };

struct Value {
    Kind kind = Kind::None;
    uint32_t nDword = 0;
    std::string text;  // Text; Texts: each followed by '\n'
};

Value Query(const std::string& key, const char* pszName);
void SetDword(const std::string& key, const char* pszName, uint32_t nValue);
void SetQword(const std::string& key, const char* pszName, uint64_t nValue);
void SetText(const std::string& key, const char* pszName, const std::string& text);
void SetBinary(const std::string& key, const char* pszName);
bool KeyExists(const std::string& key);
unsigned long ProcessId();

}  // namespace registry_fixture
