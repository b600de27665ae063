// The settings in the registry: HKEY_CURRENT_USER\Software\<store>\<section>.
#include <string>

#include "platform/ui/Settings.h"
#include "platform/ui/win32/NativeSettings.h"

namespace {

// Keeps settings as registry values. A method builds the key path from the store name and the
// object's section, hands it to the native calls and turns their answer into a BOOL. Reads go
// through a local first, so the caller's variable keeps its value when the read fails.
std::string StoreKey() {
    return std::string("Software\\") + CSettingsStore::GetStoreName().GetString();
}

// A store named Demo and a section View give Software\Demo\View.
std::string SectionKey(const CString& strSection) {
    return StoreKey() + "\\" + strSection.GetString();
}

}  // namespace

BOOL CSettingsStore::Read(LPCSTR pszName, int& nValue) const {
    int32_t nRead = 0;
    if (!native::ReadRegistryInt(SectionKey(m_strSection), pszName, nRead)) {
        return FALSE;
    }
    nValue = nRead;
    return TRUE;
}

BOOL CSettingsStore::Read(LPCSTR pszName, CString& strValue) const {
    std::string text;
    if (!native::ReadRegistryText(SectionKey(m_strSection), pszName, text)) {
        return FALSE;
    }
    strValue = CString(text.c_str());
    return TRUE;
}

BOOL CSettingsStore::Read(LPCSTR pszName, std::vector<CString>& values) const {
    std::vector<std::string> texts;
    if (!native::ReadRegistryTexts(SectionKey(m_strSection), pszName, texts)) {
        return FALSE;
    }
    // Cleared only after the read succeeded: a failure leaves the old list, a success replaces it
    // instead of adding to it.
    values.clear();
    for (const std::string& text : texts) {
        values.emplace_back(text.c_str());
    }
    return TRUE;
}

BOOL CSettingsStore::Write(LPCSTR pszName, int nValue) {
    return native::WriteRegistryInt(SectionKey(m_strSection), pszName, nValue) ? TRUE : FALSE;
}

BOOL CSettingsStore::Write(LPCSTR pszName, LPCSTR pszValue) {
    // A null text is written as an empty one.
    return native::WriteRegistryText(SectionKey(m_strSection), pszName,
                                     pszValue != nullptr ? pszValue : "")
               ? TRUE
               : FALSE;
}

BOOL CSettingsStore::Write(LPCSTR pszName, const std::vector<CString>& values) {
    std::vector<std::string> texts;
    for (const CString& value : values) {
        texts.emplace_back(value.GetString());
    }
    return native::WriteRegistryTexts(SectionKey(m_strSection), pszName, texts) ? TRUE : FALSE;
}

BOOL CSettingsStore::DeleteAll() {
    // Starts at the store's key, not the section's, so the other sections go too.
    return native::DeleteRegistryTree(StoreKey()) ? TRUE : FALSE;
}
