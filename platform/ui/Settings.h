// The program's settings kept between runs: named integers, texts and lists of texts, in
// sections. On Linux they are QSettings' file <configuration folder>/Quarnel/Quarnel.conf
// (the folder is $XDG_CONFIG_HOME, else ~/.config); on Windows the registry key
// HKEY_CURRENT_USER\Software\Quarnel, a subkey per section.
//
// Whatever is stored there may have been written by another version or by hand: a value
// that is missing, of another type or out of the range asked for reads as absent, and the
// caller keeps its default. A write that fails (a read-only folder, a full disk, a
// registry that refuses) gives FALSE and changes nothing else; there is nobody to tell.
#pragma once

#include <vector>

#include "platform/ui/String.h"

class CSettingsStore {
public:
    // The values of one section ("Window", "Recent", ...).
    explicit CSettingsStore(LPCSTR pszSection);

    // TRUE with the value read; FALSE, leaving the value as it was, when it is absent, of
    // another type or outside nMin..nMax.
    BOOL Read(LPCSTR pszName, int& nValue) const;
    BOOL Read(LPCSTR pszName, int& nValue, int nMin, int nMax) const;
    BOOL Read(LPCSTR pszName, CString& strValue) const;
    // A list keeps its order; empty texts are not kept.
    BOOL Read(LPCSTR pszName, std::vector<CString>& values) const;

    BOOL Write(LPCSTR pszName, int nValue);
    BOOL Write(LPCSTR pszName, LPCSTR pszValue);
    BOOL Write(LPCSTR pszName, const std::vector<CString>& values);

    // The store's name, "Quarnel" unless set: the folder and file on Linux, the key under
    // Software on Windows. Tests give their process a store of its own.
    static void SetStoreName(LPCSTR pszName);
    static CString GetStoreName();
    // Removes every section of the store.
    static BOOL DeleteAll();

private:
    CString m_strSection;
};
