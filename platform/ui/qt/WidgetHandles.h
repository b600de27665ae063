// Our widgets as the class library's handles, and what a widget tells the objects above it:
// handle conversion, a control's identifier and style, the once-only WM_DESTROY, and a
// control's notifications to its parent. In the original platform's words only, so that the
// widgets need no class of the class library; WindowLink.cpp, the class library's side,
// gives them.
#pragma once

#include <QImage>
#include <QString>

#include "platform/ui/Messages.h"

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

// Sends WM_DESTROY to the widget's object unless it has had it already. Our own widget
// classes call this first thing in their destructors, while their contents still exist.
void SendDestroyOnce(QWidget* pWidget);

// Sends a message to the widget's own object, as the system sends a window its messages;
// 0 when the widget has none.
LRESULT SendToObject(QWidget* pWidget, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The program's icon resource nOrdinal at the system's icon size; a null image when there
// is none.
QImage ResourceIcon(UINT nOrdinal);

// Sends WM_NOTIFY or WM_DRAWITEM from a control to its parent's object, or, when the
// parent has none, offers it to the control's own object as a reflected notification.
LRESULT SendToParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace uiqt
