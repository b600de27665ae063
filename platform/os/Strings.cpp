/*
 * Wraps strlen, strcpy and strcoll: a null text has length 0, and comparison results become -1, 0
 * or 1.
 */
#include "platform/os/Strings.h"

#include <cstring>

int lstrlenA(LPCSTR psz) {
    return psz ? static_cast<int>(std::strlen(psz)) : 0;
}

LPSTR lstrcpyA(LPSTR pszDest, LPCSTR pszSrc) {
    return std::strcpy(pszDest, pszSrc);
}

int lstrcmpA(LPCSTR psz1, LPCSTR psz2) {
    int n = std::strcoll(psz1, psz2);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}
