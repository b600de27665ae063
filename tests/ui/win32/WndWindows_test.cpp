// The class library's windows on Windows: the window contract's windows (WndContract.h)
// are real Win32 windows, and its messages come as the system sends them.
#include "tests/ui/WndContract.h"
#include "tests/ui/win32/NativeFixture.h"

namespace wnd_contract {

HWND MakeWindow() {
    return static_cast<HWND>(fixture::MakeWindow());
}

HWND MakeChild(HWND hParent, int nID) {
    return static_cast<HWND>(fixture::MakeChild(hParent, nID));
}

void DestroyNative(HWND hWnd) {
    fixture::DestroyNative(hWnd);
}

bool NativeExists(HWND hWnd) {
    return fixture::NativeExists(hWnd);
}

LRESULT NotifyParent(HWND hChild, UINT nCode) {
    return fixture::NotifyParent(hChild, nCode);
}

LRESULT Command(HWND hWnd, int nID, int nCode) {
    return fixture::Command(hWnd, nID, nCode);
}

std::string NativeTitle(HWND hWnd) {
    return fixture::NativeTitle(hWnd);
}

}  // namespace wnd_contract
