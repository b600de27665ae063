/*
 * Checks ranges on top of the plain integer Read and holds one store name for the whole process.
 */
#include "platform/ui/Settings.h"

namespace {

CString& StoreName() {
    static CString strName("Quarnel");
    return strName;
}

}  // namespace

CSettingsStore::CSettingsStore(LPCSTR pszSection) : m_strSection(pszSection) {}

BOOL CSettingsStore::Read(LPCSTR pszName, int& nValue, int nMin, int nMax) const {
    int nRead = 0;
    // Reading into a local leaves nValue untouched when the number is out of range.
    if (!Read(pszName, nRead) || nRead < nMin || nRead > nMax) {
        return FALSE;
    }
    nValue = nRead;
    return TRUE;
}

void CSettingsStore::SetStoreName(LPCSTR pszName) {
    if (pszName != nullptr && *pszName != '\0') {
        StoreName() = pszName;
    }
}

CString CSettingsStore::GetStoreName() {
    return StoreName();
}
