// The link between native windows and the class library's objects on Windows: the one
// object per window, the once-only WM_DESTROY, and the messages of the window additions.
// Used inside platform/ui/win32 only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

namespace uiwin {

// A file dropped on a window that takes drops: lParam is its path (LPCSTR, UTF-8).
inline constexpr UINT kFileDropped = 0x8000 + 0x51;

// Sets the native side's way back to the objects; again is harmless.
void Connect();

BOOL Bind(HWND hWnd, CWnd* pWnd);
CWnd* Unbind(HWND hWnd);
CWnd* Lookup(HWND hWnd);
void SendDestroyOnce(HWND hWnd);
// Detaches the objects whose windows are gone.
void ForgetGoneWindows();
// The windows with objects inside hWnd, at any depth.
std::vector<HWND> AttachedInside(HWND hWnd);

// Hands a file dropped on hWnd to its window's callback; false when it takes no drops.
bool HandleDrop(HWND hWnd, LPCSTR pszPath);
// Lets go of the callback of a window that is gone (its handle may serve another).
void ForgetDrops(HWND hWnd);

}  // namespace uiwin
