/*
 * Writes and reads registry values below HKEY_CURRENT_USER directly through the Win32 API, so
 * tests can compare them with what other code stores or finds there. The typed setters each
 * prepare their bytes and hand them to Set, which creates the key if needed. Query goes the other
 * way and maps the stored type to a Kind, with the content filled in for numbers of 32 bits and
 * for texts.
 */
#include "tests/ui/win32/RegistryFixture.h"

#include <windows.h>

#include <vector>

namespace registry_fixture {
namespace {

// The count n includes the closing zero, which the resize removes, so "ab" gives n = 3 and a
// length of 2.
std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), n);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

std::string Narrow(const wchar_t* psz) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

// Opens the key or creates it along with missing parents. A failure is not reported: the value is
// then simply not written, and a later Query shows it. pszName must not be null, as it is turned
// into a std::string.
void Set(const std::string& key, const char* pszName, DWORD dwType, const void* pData,
         DWORD cbData) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &hKey, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(hKey, Wide(pszName).c_str(), 0, dwType, static_cast<const BYTE*>(pData),
                       cbData);
        RegCloseKey(hKey);
    }
}

}  // namespace

Value Query(const std::string& key, const char* pszName) {
    Value value;
    std::vector<wchar_t> data(4096, L'\0');
    DWORD dwType = 0;
    // The last two units are kept out of the size offered, 4094 of 4096, so they stay zero and end
    // even a list of texts.
    DWORD cbData = static_cast<DWORD>((data.size() - 2) * sizeof(wchar_t));
    // RRF_NOEXPAND hands over a REG_EXPAND_SZ as stored, and it ends up as Kind::Other. A missing
    // key or value, or data too large for the buffer, returns Kind::None.
    if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(pszName).c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &dwType, data.data(), &cbData) != ERROR_SUCCESS) {
        return value;
    }
    switch (dwType) {
        case REG_DWORD:
            value.kind = Kind::Dword;
            value.nDword = *reinterpret_cast<const DWORD*>(data.data());
            break;
        case REG_QWORD:
            value.kind = Kind::Qword;
            break;
        case REG_SZ:
            value.kind = Kind::Text;
            value.text = Narrow(data.data());
            break;
        case REG_MULTI_SZ:
            value.kind = Kind::Texts;
            // Each text ends in a zero and an empty one ends the list: "a", "b" comes out as
            // "a\nb\n".
            for (const wchar_t* p = data.data(); *p != L'\0'; p += wcslen(p) + 1) {
                value.text += Narrow(p) + "\n";
            }
            break;
        case REG_BINARY:
            value.kind = Kind::Binary;
            break;
        default:
            value.kind = Kind::Other;
            break;
    }
    return value;
}

void SetDword(const std::string& key, const char* pszName, uint32_t nValue) {
    const DWORD dwValue = nValue;
    Set(key, pszName, REG_DWORD, &dwValue, sizeof dwValue);
}

void SetQword(const std::string& key, const char* pszName, uint64_t nValue) {
    Set(key, pszName, REG_QWORD, &nValue, sizeof nValue);
}

void SetText(const std::string& key, const char* pszName, const std::string& text) {
    const std::wstring wide = Wide(text);
    // The size is in bytes and includes the closing zero: "ab" is stored as 6 bytes.
    Set(key, pszName, REG_SZ, wide.c_str(),
        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

void SetBinary(const std::string& key, const char* pszName) {
    const BYTE bytes[] = {1, 2};
    Set(key, pszName, REG_BINARY, bytes, sizeof bytes);
}

// Any failure to open counts as absent, a refused access included.
bool KeyExists(const std::string& key) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(hKey);
    return true;
}

unsigned long ProcessId() {
    return GetCurrentProcessId();
}

}  // namespace registry_fixture
