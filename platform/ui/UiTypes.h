// Window-system handles, geometry and colours of Win32, as the class library and the
// program use them. A handle is an opaque pointer; only platform/ui knows what stands
// behind it: for a window the system's own on Windows and a QWidget on Linux, for an HDC
// a drawing surface (DrawSurface.h) on both.
#pragma once

#include "platform/os/Types.h"

using ULONG_PTR = uintptr_t;

struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HMENU__;
using HMENU = HMENU__*;
struct HFONT__;
using HFONT = HFONT__*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

inline BOOL CopyRect(RECT* dst, const RECT* src) {
    if (dst == nullptr || src == nullptr) {
        return FALSE;
    }
    *dst = *src;
    return TRUE;
}

inline BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
    if (rc == nullptr) {
        return FALSE;
    }
    *rc = RECT{left, top, right, bottom};
    return TRUE;
}

// 0x00bbggrr, as on Windows.
using COLORREF = DWORD;

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
inline constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
inline constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
