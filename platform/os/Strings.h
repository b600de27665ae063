// Byte-string functions of the original platform. Texts are zero-terminated bytes in
// the locale's character set (UTF-8 here).
#pragma once

#include "platform/os/Types.h"

int lstrlenA(LPCSTR psz);
LPSTR lstrcpyA(LPSTR pszDest, LPCSTR pszSrc);

// The case-sensitive comparison of the user's locale: strcoll, so the program's main
// must have called setlocale(LC_ALL, "") for the user's collation to apply. Only the
// sign of the result is meaningful.
int lstrcmpA(LPCSTR psz1, LPCSTR psz2);
