// The two dialog templates, value for value as the resource script would give
// them. Positions and sizes are dialog units of the template's font.
#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messages.h"
#include "res/Resource.h"
#include "res/Version.h"

// The list is a report view and nothing more: its header items act as buttons
// and it keeps no sort order of its own.
inline constexpr DialogItemTemplate kMainDialogItems[] = {
    {IDOK,
     WC_BUTTON,
     {"瀏覽"},
     434,
     7,
     50,
     14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL,
     WC_BUTTON,
     {"取消"},
     434,
     25,
     50,
     14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_LOG_LIST,
     WC_LISTVIEW,
     {"List2"},
     7,
     7,
     424,
     256,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA},
    {IDC_FIX_DATA,
     WC_BUTTON,
     {"Fix Data"},
     434,
     249,
     50,
     14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};

inline constexpr DialogTemplate kMainDialog = {
    .extended = true,
    .exStyle = WS_EX_APPWINDOW,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .x = 0,
    .y = 0,
    .cx = 491,
    .cy = 270,
    .menu = nullptr,
    .className = nullptr,
    .caption = "Quarnel",
    .helpId = 0,
    .pointSize = 9,
    .weight = 0,
    .italic = 0,
    .charset = DEFAULT_CHARSET,
    .typeface = "細明體",
    .items = kMainDialogItems,
};

// Below the template's own first line, the version built: the project's, which --version
// prints too.
inline constexpr const char* kAboutVersion = "版本 " QUARNEL_VERSION;
inline constexpr const char* kAboutCopyright = "版權所有 (C) 2026 Quarnel";

inline constexpr DialogItemTemplate kAboutDialogItems[] = {
    {IDC_STATIC,
     WC_STATIC,
     {nullptr, IDR_MAINFRAME},
     11,
     17,
     20,
     20,
     WS_CHILD | WS_VISIBLE | SS_ICON},
    {IDC_STATIC,
     WC_STATIC,
     {"Quarnel Version 1.0"},
     40,
     10,
     119,
     8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {IDC_STATIC,
     WC_STATIC,
     {kAboutVersion},
     40,
     25,
     119,
     8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {IDC_STATIC,
     WC_STATIC,
     {kAboutCopyright},
     40,
     40,
     119,
     8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    {IDOK,
     WC_BUTTON,
     {"確定"},
     178,
     7,
     50,
     14,
     WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

inline constexpr DialogTemplate kAboutDialog = {
    .extended = false,
    .exStyle = 0,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .x = 0,
    .y = 0,
    .cx = 235,
    .cy = 55,
    .menu = nullptr,
    .className = nullptr,
    .caption = "關於 Quarnel",
    .helpId = 0,
    .pointSize = 9,
    .weight = 0,
    .italic = 0,
    .charset = DEFAULT_CHARSET,
    .typeface = "新細明體",
    .items = kAboutDialogItems,
};

static_assert(kMainDialog.style == 0x90C800C0);
static_assert(kAboutDialog.style == 0x80C800C0);
static_assert(kMainDialogItems[0].style == 0x50010001 && kMainDialogItems[1].style == 0x50010000);
// The list: a report list in owner-data mode, its rows the records of the listed table.
static_assert(kMainDialogItems[2].style == 0x50811001 && kMainDialogItems[3].style == 0x50010000);
static_assert(kAboutDialogItems[0].style == 0x50000003 && kAboutDialogItems[1].style == 0x50020080);
static_assert(kAboutDialogItems[2].style == 0x50020080 && kAboutDialogItems[3].style == 0x50020000);
static_assert(kAboutDialogItems[4].style == 0x50030001);
