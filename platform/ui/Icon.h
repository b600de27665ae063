// Icons: loaded from the program's resources (an .ico group of several
// sizes), shown as a window's icon and drawn on a device context. A handle
// lives as long as the program; loading the same resource again gives it back.
#pragma once

#include "platform/ui/UiTypes.h"

inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// WM_SETICON's wParam.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// The icon sizes: the system's on Windows, its default metrics (32 and 16) on Linux; 0
// for any other index.
int GetSystemMetrics(int nIndex);

// The icon resource `nIDResource` of the program, or nullptr when there is none
// or its data is not an icon.
HICON AfxLoadIcon(UINT nIDResource);

// The image of the icon nearest to `size` pixels, as width and height.
SIZE GetIconSize(HICON hIcon, int size);

// Draws the big (SM_CXICON) image with its top-left corner at (x, y); the
// icon's transparent pixels leave the surface as it was.
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
