/*
 * Fills a CString from the string table or a printf format, replacing what it held.
 */
#include "platform/ui/String.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ui/ResourceModule.h"

BOOL CString::LoadString(UINT id) {
    const char* text = AfxFindString(id);
    m_text = text != nullptr ? text : "";
    return text != nullptr ? TRUE : FALSE;
}

void CString::Format(LPCSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // The measuring pass uses up its argument list, so the second pass needs one of its own.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    m_text.assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) {
        std::vsnprintf(m_text.data(), static_cast<size_t>(n) + 1, pszFormat, args);
    }
    va_end(args);
}
