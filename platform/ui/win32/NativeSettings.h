// The native side of the settings and of window places: the registry under
// HKEY_CURRENT_USER, and the system's window placement and screens. Plain types only, as in
// Native.h; keys and texts in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/win32/Native.h"

namespace native {

// A value under HKEY_CURRENT_USER\key of the type asked for (REG_DWORD, REG_SZ,
// REG_MULTI_SZ); false when missing or of another type.
bool ReadRegistryInt(const std::string& key, const char* pszName, int32_t& nValue);
bool ReadRegistryText(const std::string& key, const char* pszName, std::string& text);
bool ReadRegistryTexts(const std::string& key, const char* pszName,
                       std::vector<std::string>& texts);
// Makes the key as needed; false when the registry refuses.
bool WriteRegistryInt(const std::string& key, const char* pszName, int32_t nValue);
bool WriteRegistryText(const std::string& key, const char* pszName, const std::string& text);
bool WriteRegistryTexts(const std::string& key, const char* pszName,
                        const std::vector<std::string>& texts);
// The key with everything below it; true when it is gone (or was never there).
bool DeleteRegistryTree(const std::string& key);

// A top-level window's normal frame in screen coordinates, and whether it is maximised.
bool GetWindowPlace(Window hWnd, Rect& rcNormal, bool& bMaximized);
// Puts a window not shown yet there; its showing leaves it there (maximised when asked).
bool SetWindowPlace(Window hWnd, const Rect& rcNormal, bool bMaximized);
// The screens' work areas, the primary first.
std::vector<Rect> ScreenWorkAreas();

}  // namespace native
