// The window operations of CWnd over QWidgets.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <cstring>
#include <vector>

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// Sends WM_DESTROY to the widget's object and then to those of the widgets inside it,
// outermost first, as the original platform does.
void SendDestroyTree(QWidget* pWidget) {
    uiqt::SendDestroyOnce(pWidget);
    for (QObject* pChild : pWidget->children()) {
        // children() also lists layouts and other plain QObjects; the cast passes them over, so
        // the walk goes down through widgets alone.
        if (auto* pChildWidget = qobject_cast<QWidget*>(pChild)) {
            SendDestroyTree(pChildWidget);
        }
    }
}

// Schedules a repaint through update(), which returns before anything is painted. A scroll area
// draws its content on a separate viewport widget, so updating the area alone would leave the rows
// or text stale: the area is updated whole for its frame, and pRect, in the viewport's
// coordinates, narrows the viewport's update. A null pRect means the whole target.
void Repaint(QWidget* pWidget, const QRect* pRect) {
    QWidget* pTarget = pWidget;
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget)) {
        pWidget->update();
        pTarget = pArea->viewport();
    }
    if (pRect != nullptr) {
        pTarget->update(*pRect);
    } else {
        pTarget->update();
    }
}

}  // namespace

// What Qt does for a message no map handles is already done by the widget itself.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The one message answered here; its lParam carries the text as a pointer. Without a widget it
    // falls through to 0 like the rest.
    if (message == WM_SETTEXT && GetWidget() != nullptr) {
        SetWindowText(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    }
    return 0;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return uiqt::Lookup(uiqt::ToWidget(hWnd));
}

QWidget* CWnd::GetWidget() const {
    return uiqt::ToWidget(m_hWnd);
}

// Refuses a null handle and an object that already holds one. m_hWnd is set only after Bind
// succeeds, so a failed call leaves the object as it was.
BOOL CWnd::Attach(HWND hWnd) {
    if (hWnd == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    if (!uiqt::Bind(uiqt::ToWidget(hWnd), this)) {
        return FALSE;
    }
    m_hWnd = hWnd;
    return TRUE;
}

// Gives back the handle it held, even when the binding belongs to another object and stays in
// place. The widget itself lives on.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    // A temporary object that only carries a handle must not unbind the window's owner.
    if (hWnd != nullptr && uiqt::Lookup(uiqt::ToWidget(hWnd)) == this) {
        uiqt::Unbind(uiqt::ToWidget(hWnd));
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::DestroyWindow() {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return FALSE;
    }
    // The messages go out before the delete, while handlers can still reach the widget and its
    // children.
    SendDestroyTree(pWidget);
    // Deleting the widget detaches every object inside it (WindowLink's destroyed hook).
    delete pWidget;
    return TRUE;
}

CWnd* CWnd::GetParent() const {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return nullptr;
    }
    // Only the immediate parent widget is looked up. If that one has no object, the ancestors
    // above it are not tried.
    return uiqt::Lookup(pWidget->parentWidget());
}

int CWnd::GetDlgCtrlID() const {
    QWidget* pWidget = GetWidget();
    return pWidget == nullptr ? 0 : uiqt::GetCtrlId(pWidget);
}

void CWnd::SetDlgCtrlID(int nID) {
    if (QWidget* pWidget = GetWidget()) {
        uiqt::SetCtrlId(pWidget, nID);
    }
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    if (QWidget* pWidget = GetWidget()) {
        pWidget->setWindowTitle(uiqt::ToQString(lpszString));
    }
}

// Copies the title as UTF-8 and returns the bytes copied, without the terminator. With nMaxCount 5
// and a title of 8 bytes, nCopy is min(8, 4) = 4, the terminator goes to index 4 and the result is
// 4.
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    // Terminated first, so that a caller without a window reads an empty string and not old buffer
    // contents.
    lpszStringBuf[0] = '\0';
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return 0;
    }
    const QByteArray bytes = pWidget->windowTitle().toUtf8();
    const int nCopy = std::min<int>(static_cast<int>(bytes.size()), nMaxCount - 1);
    std::memcpy(lpszStringBuf, bytes.constData(), static_cast<size_t>(nCopy));
    lpszStringBuf[nCopy] = '\0';
    return nCopy;
}

// Counts UTF-8 bytes, the unit GetWindowText copies in, not characters: two Chinese characters of
// three bytes each give 6. A buffer for the whole text needs one byte more.
int CWnd::GetWindowTextLength() const {
    QWidget* pWidget = GetWidget();
    return pWidget == nullptr ? 0 : static_cast<int>(pWidget->windowTitle().toUtf8().size());
}

// lpRect must not be null: it is written even when there is no window, as an empty rectangle.
void CWnd::GetClientRect(LPRECT lpRect) const {
    QWidget* pWidget = GetWidget();
    *lpRect = RECT{0, 0, 0, 0};
    if (pWidget != nullptr) {
        *lpRect = RECT{0, 0, pWidget->width(), pWidget->height()};
    }
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    QWidget* pWidget = GetWidget();
    *lpRect = RECT{0, 0, 0, 0};
    if (pWidget != nullptr) {
        // The widget's corner in screen coordinates; right and bottom lie one past the last pixel.
        // A 300 by 200 widget at (100, 50) gives 100, 50, 400, 250.
        const QPoint origin = pWidget->mapToGlobal(QPoint(0, 0));
        *lpRect = RECT{origin.x(), origin.y(), origin.x() + pWidget->width(),
                       origin.y() + pWidget->height()};
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (QWidget* pWidget = GetWidget()) {
        // The position is relative to the parent widget, or to the screen for a top-level window.
        pWidget->setGeometry(x, y, nWidth, nHeight);
        if (bRepaint) {
            Repaint(pWidget, nullptr);
        }
    }
}

// Any nonzero nCmdShow simply shows the widget; minimized or maximized forms are not told apart.
// The result is the visibility before the call, so it is read before setVisible changes it.
BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return FALSE;
    }
    const BOOL bWasVisible = pWidget->isVisible();
    pWidget->setVisible(nCmdShow != 0);
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* pWidget = GetWidget();
    return pWidget != nullptr && pWidget->isVisible();
}

DWORD CWnd::GetStyle() const {
    QWidget* pWidget = GetWidget();
    return pWidget != nullptr ? uiqt::GetWindowStyle(pWidget) : 0;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return FALSE;
    }
    // The result tells whether the window was disabled before. Qt counts a widget inside a
    // disabled parent as disabled too, whatever its own setting.
    const BOOL bWasDisabled = !pWidget->isEnabled();
    pWidget->setEnabled(bEnable != 0);
    return bWasDisabled;
}

CWnd* CWnd::SetFocus() {
    QWidget* pWidget = GetWidget();
    // Read before setFocus, which would replace it with the new widget. The result is null when
    // nothing had the focus or the widget that had it has no object.
    QWidget* pPrevious = QApplication::focusWidget();
    if (pWidget != nullptr) {
        pWidget->setFocus(Qt::OtherFocusReason);
    }
    return pPrevious != nullptr ? FromHandlePermanent(uiqt::ToHwnd(pPrevious)) : nullptr;
}

BOOL CWnd::SetForegroundWindow() {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return FALSE;
    }
    // Raising and activating work on the top-level window, so a control brings forward the window
    // it sits in.
    QWidget* pWindow = pWidget->window();
    pWindow->raise();
    pWindow->activateWindow();
    return TRUE;
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    QWidget* pWidget = GetWidget();
    if (pWidget == nullptr) {
        return;
    }
    if (lpRect == nullptr) {
        Repaint(pWidget, nullptr);
        return;
    }
    // RECT excludes its right and bottom edge, while a QRect built from two points includes the
    // second one. Left 10 and right 20 become columns 10 to 19, width 10; without the -1 it would
    // be 11.
    const QRect rect(QPoint(lpRect->left, lpRect->top),
                     QPoint(lpRect->right - 1, lpRect->bottom - 1));
    Repaint(pWidget, &rect);
}

void CWnd::UpdateWindow() {
    if (QWidget* pWidget = GetWidget()) {
        // repaint() paints before it returns, unlike the update() used for invalidating.
        pWidget->repaint();
    }
}

// A window with an object gets the message through that object. A bare widget has no handlers, so
// only its text can be set and other messages yield 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd)) {
        return pWnd->SendMessage(message, wParam, lParam);
    }
    if (message == WM_SETTEXT && hWnd != nullptr) {
        uiqt::ToWidget(hWnd)->setWindowTitle(uiqt::ToQString(reinterpret_cast<LPCSTR>(lParam)));
        return TRUE;
    }
    return 0;
}

HWND GetDlgItem(HWND hDlg, int nID) {
    QWidget* pDialog = uiqt::ToWidget(hDlg);
    if (pDialog == nullptr) {
        return nullptr;
    }
    // findChildren goes through all levels, so a control nested in a group or page is found too.
    // The first match wins if an id occurs twice.
    for (QWidget* pChild : pDialog->findChildren<QWidget*>()) {
        if (uiqt::HasCtrlId(pChild) && uiqt::GetCtrlId(pChild) == nID) {
            return uiqt::ToHwnd(pChild);
        }
    }
    return nullptr;
}

// Goes together with AfxScaleToWindow: a fixed 96 means a scale of 1, which is why sizes given at
// 96 pass through that function unchanged. Changing one requires changing the other.
UINT AfxGetWindowDpi(HWND) {
    return 96;
}

int AfxScaleToWindow(HWND, int nAt96) {
    return nAt96;
}

BOOL IsWindow(HWND hWnd) {
    if (hWnd == nullptr) {
        return FALSE;
    }
    // The search compares pointers with the widgets alive now and does not read through the one
    // asked about.
    const auto widgets = QApplication::allWidgets();
    return widgets.contains(uiqt::ToWidget(hWnd));
}
