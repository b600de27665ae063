// The link between windows (QWidgets) and the class library's objects: the one object per
// window, beside what the widgets themselves use (WidgetHandles.h). Used inside platform/ui
// only.
#pragma once

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/WidgetHandles.h"

namespace uiqt {

// Binds the object to the widget; FALSE when the widget already has one.
BOOL Bind(QWidget* pWidget, CWnd* pWnd);
// Removes the widget's binding and gives the object it had, or nullptr.
CWnd* Unbind(QWidget* pWidget);
CWnd* Lookup(const QWidget* pWidget);

}  // namespace uiqt
