// The program's string table.
#pragma once

#include "platform/ui/ResourceModule.h"
#include "res/Resource.h"

inline constexpr StringResource kStringTable[] = {
    {IDS_ABOUTBOX, "關於 Quarnel(&A)..."},
    {IDS_MENU_CHART, "圖表(&G)..."},
};
