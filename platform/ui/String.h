// CString: a byte string in the locale's character set (UTF-8 here) with the
// operations the program uses. It owns its text; LPCSTR conversion gives a
// zero-terminated view that lives until the string next changes.
#pragma once

#include <string>

#include "platform/os/Types.h"

class CString {
public:
    CString() = default;
    CString(LPCSTR text) : m_text(text != nullptr ? text : "") {}  // NOLINT: implicit, as used
    CString(LPCSTR text, int length)
        : m_text(text != nullptr && length > 0 ? text : "",
                 text != nullptr && length > 0 ? length : 0) {}

    CString& operator=(LPCSTR text) {
        m_text = text != nullptr ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(char c) {
        m_text += c;
        return *this;
    }

    operator LPCSTR() const { return m_text.c_str(); }  // NOLINT: implicit, as used
    LPCSTR GetString() const { return m_text.c_str(); }
    char operator[](int index) const { return m_text[static_cast<size_t>(index)]; }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
    void Empty() { m_text.clear(); }

    // The text of string resource `id`; the string becomes empty and the
    // result FALSE when the program's resources hold no such string.
    BOOL LoadString(UINT id);

    // printf-style formatting into this string.
    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.m_text == (b ? b : ""); }
    friend CString operator+(CString a, const CString& b) { return a += b; }

private:
    std::string m_text;
};
