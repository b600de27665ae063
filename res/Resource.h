// The program's resource identifiers, named by kind.
#pragma once

#include "platform/os/Types.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_MAIN = 102;
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDS_MENU_CHART = 264;  // the list menu's chart item

inline constexpr int IDC_FIX_DATA = 4;
inline constexpr int IDC_LOG_LIST = 1001;
inline constexpr int IDC_STATIC = -1;

// Opens the chart window of the listed log (Ctrl+G, and the list menu's item).
inline constexpr UINT ID_VIEW_CHART = 0x8002;

// System-menu command of the About item; the low four bits are the platform's.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// The language of every resource: Chinese (Traditional, Taiwan).
inline constexpr WORD RESOURCE_LANGUAGE = 0x0404;
