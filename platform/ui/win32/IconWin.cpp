// Icons on Windows: the program's icon resource (the .rc's), else the .ico bytes the
// resources carry, as system icons.
#include <map>

#include "platform/ui/Icon.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/win32/GdiSurface.h"
#include "platform/ui/win32/Native.h"

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXSMICON:
        case SM_CYSMICON:
            return native::SystemMetric(nIndex);
        default:
            return 0;
    }
}

HICON AfxLoadIcon(UINT nIDResource) {
    // Loaded once per resource and kept for the program's life, as the handle's contract says.
    static std::map<UINT, HICON> loaded;
    if (auto it = loaded.find(nIDResource); it != loaded.end()) {
        return it->second;
    }
    auto hIcon = static_cast<HICON>(native::LoadIconResource(static_cast<uint16_t>(nIDResource)));
    if (hIcon == nullptr) {
        const std::span<const BYTE> ico = AfxFindIcon(nIDResource);
        if (ico.empty()) {
            return nullptr;
        }
        hIcon = static_cast<HICON>(
            native::IconFromIco(ico.data(), ico.size(), native::SystemMetric(SM_CXICON)));
    }
    if (hIcon != nullptr) {
        loaded[nIDResource] = hIcon;
    }
    return hIcon;
}

SIZE GetIconSize(HICON hIcon, int size) {
    int cx = 0;
    int cy = 0;
    native::IconSize(hIcon, &cx, &cy);
    return SIZE{cx, cy};
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (hDC == nullptr || hIcon == nullptr) {
        return FALSE;
    }
    // Only a device context of the system has pixels to draw on.
    auto* pSurface = dynamic_cast<uiwin::GdiSurface*>(DrawSurface::FromHdc(hDC));
    return pSurface == nullptr || native::DrawIcon(pSurface->NativeDc(), x, y, hIcon);
}
