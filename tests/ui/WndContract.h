// The windows that the class library's window contract (WndContract_test.cpp) is checked
// on, made and driven by each backend's own means: Qt widgets in tests/ui/Wnd_test.cpp,
// Win32 windows in tests/ui/win32/WndWindows_test.cpp. The contract's cases run unchanged
// on both.
#pragma once

#include <string>

#include "platform/ui/Wnd.h"

namespace wnd_contract {

// A top-level window, not shown, and a child of it with the control id nID; each lives
// until DestroyNative or a DestroyWindow of its object.
HWND MakeWindow();
HWND MakeChild(HWND hParent, int nID);
void DestroyNative(HWND hWnd);
// Whether the window still exists, as the toolkit knows it.
bool NativeExists(HWND hWnd);

// What the toolkit does: a control's WM_NOTIFY (an NMHDR with nCode) to its parent, and
// a button's WM_COMMAND to its window; each gives the message's result.
LRESULT NotifyParent(HWND hChild, UINT nCode);
LRESULT Command(HWND hWnd, int nID, int nCode);
// The window's title as the toolkit holds it, in UTF-8.
std::string NativeTitle(HWND hWnd);

}  // namespace wnd_contract
