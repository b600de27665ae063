// Dialog templates as data: the window and control styles they use, and the
// records that describe a dialog and its controls in dialog units. A template
// holds everything a resource compiler would put in the binary form, so the
// dialog built from it can be checked against it value by value.
#pragma once

#include <span>

#include "platform/os/Types.h"

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x01;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;

// Button and static control styles (the low word of a control's style).
inline constexpr DWORD BS_PUSHBUTTON = 0x00;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
inline constexpr DWORD BS_TYPEMASK = 0x0F;
inline constexpr DWORD SS_LEFT = 0x00;
inline constexpr DWORD SS_ICON = 0x03;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;

inline constexpr BYTE DEFAULT_CHARSET = 1;

// Control class names as templates give them.
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_LISTVIEW = "SysListView32";

// A control's text is either a string or, for an icon static, the ordinal of a
// resource (the 0xFFFF-prefixed form of the binary template).
struct DialogText {
    const char* text = nullptr;
    WORD ordinal = 0;

    constexpr bool IsOrdinal() const { return text == nullptr; }
};

struct DialogItemTemplate {
    int id;  // -1 for a control the program never addresses
    const char* windowClass;
    DialogText text;
    short x, y, cx, cy;  // dialog units
    DWORD style;
    DWORD exStyle = 0;
    DWORD helpId = 0;
};

struct DialogTemplate {
    bool extended;  // DIALOGEX form; the plain form carries no weight, italic or charset
    DWORD exStyle;
    DWORD style;
    short x, y, cx, cy;     // dialog units
    const char* menu;       // null: none
    const char* className;  // null: the platform's dialog class
    const char* caption;
    DWORD helpId;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    const char* typeface;
    std::span<const DialogItemTemplate> items;  // template order, which is the tab order
};
