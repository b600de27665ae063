// The link between windows (QWidgets) and the class library's objects: handle
// conversion, the one object per window, the once-only WM_DESTROY, and the delivery of a
// control's notifications to its parent's object. Used inside platform/ui only.
#pragma once

#include <QString>

#include "platform/ui/Wnd.h"

class QWidget;

namespace uiqt {

inline HWND ToHwnd(QWidget* pWidget) {
    return reinterpret_cast<HWND>(pWidget);
}
inline QWidget* ToWidget(HWND hWnd) {
    return reinterpret_cast<QWidget*>(hWnd);
}

inline QString ToQString(LPCSTR psz) {
    return QString::fromUtf8(psz == nullptr ? "" : psz);
}

// A control's identifier (GetDlgCtrlID), kept on its widget.
void SetCtrlId(QWidget* pWidget, int nID);
// The style a window was made with; 0 for one made without.
void SetWindowStyle(QWidget* pWidget, DWORD dwStyle);
DWORD GetWindowStyle(const QWidget* pWidget);
int GetCtrlId(const QWidget* pWidget);
bool HasCtrlId(const QWidget* pWidget);

// Binds the object to the widget; FALSE when the widget already has one.
BOOL Bind(QWidget* pWidget, CWnd* pWnd);
// Removes the widget's binding and gives the object it had, or nullptr.
CWnd* Unbind(QWidget* pWidget);
CWnd* Lookup(const QWidget* pWidget);

// Sends WM_DESTROY to the widget's object unless it has had it already. Our own widget
// classes call this first thing in their destructors, while their contents still exist.
void SendDestroyOnce(QWidget* pWidget);

// Sends WM_NOTIFY or WM_DRAWITEM from a control to its parent's object, or, when the
// parent has none, offers it to the control's own object as a reflected notification.
LRESULT SendToParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace uiqt
