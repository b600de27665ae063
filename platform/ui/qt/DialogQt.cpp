// The windows of CDialog over QDialogs: the window and its modal loop, the system-menu
// popup, the icon.
#include <QIcon>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/IconQt.h"
#include "platform/ui/qt/MenuQt.h"
#include "platform/ui/qt/PainterSurface.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

constexpr const char* kCloseItem = "關閉(&C)";

// Gives nullptr when there is no widget yet or it is of another class, so callers test the result;
// wnd itself must not be null.
uiqt::DialogWindow* WindowOf(const CWnd* wnd) {
    return qobject_cast<uiqt::DialogWindow*>(wnd->GetWidget());
}

}  // namespace

// Fails when the template has a control that can't be made or the handle can't be attached; in the
// second case the finished window is deleted here, so a failure leaves none behind.
BOOL CDialog::CreateModalWindow(const DialogTemplate& dialog, CWnd* pOwner) {
    uiqt::DialogWindow* window =
        uiqt::DialogWindow::Create(dialog, pOwner != nullptr ? pOwner->GetWidget() : nullptr);
    if (window == nullptr) {
        return FALSE;
    }
    if (!Attach(uiqt::ToHwnd(window))) {
        delete window;
        return FALSE;
    }
    window->CentreOnOwner();
    return TRUE;
}

void CDialog::RunModalLoop(BOOL bFocusFirst) {
    uiqt::DialogWindow* window = WindowOf(this);
    if (window == nullptr) {
        return;
    }
    if (bFocusFirst && window->FirstTabStop() != nullptr) {
        window->FirstTabStop()->setFocus();
    }
    // Blocks here until EndModalLoop ends the window's loop; Escape and the close box merely send
    // messages.
    window->exec();
}

void CDialog::EndModalLoop() {
    if (uiqt::DialogWindow* window = WindowOf(this)) {
        // The result is read at this moment, so m_nModalResult has to be set before the call.
        window->EndModal(m_nModalResult);
    }
}

// Builds the menu at the first request and keeps it, so items a caller adds stay until a revert. A
// revert makes a fresh menu and returns nullptr. A dialog without WS_SYSMENU has none.
CMenu* CDialog::GetSystemMenu(BOOL bRevert) {
    const DialogTemplate* dialog = GetTemplate();
    if (dialog == nullptr || (dialog->style & WS_SYSMENU) == 0) {
        return nullptr;
    }
    if (bRevert) {
        m_sysMenu.DestroyMenu();
    }
    if (m_sysMenu.m_hMenu == nullptr) {
        m_sysMenu.CreatePopupMenu();
        m_sysMenu.AppendMenu(MF_STRING, SC_CLOSE, kCloseItem);
    }
    if (uiqt::DialogWindow* window = WindowOf(this)) {
        HMENU hMenu = m_sysMenu.m_hMenu;
        // The function holds the bare menu handle, so it is set again on each call: after a revert
        // the old one would name a destroyed menu.
        window->SetSystemMenu([hMenu](QWidget* pOwner, const QPoint& globalPos) {
            return uiqt::TrackPopup(hMenu, pOwner, globalPos);
        });
    }
    return bRevert ? nullptr : &m_sysMenu;
}

BOOL CDialog::IsIconic() const {
    QWidget* widget = GetWidget();
    return widget != nullptr && widget->isMinimized();
}

// Closing passes through here in steps: SC_CLOSE becomes WM_CLOSE, which becomes the IDCANCEL
// command. The object can step in at each of them by handling the message itself.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits of a system command are not part of its number: 0xF063 & 0xFFF0
            // gives 0xF060, which is SC_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessage(WM_CLOSE);
            }
            return 0;
        case WM_CLOSE:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
            return 0;
        case WM_SETICON: {
            // Any wParam other than ICON_BIG sets the small icon. The slot changes even without a
            // widget, and the caller gets the earlier handle back.
            HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            if (QWidget* widget = GetWidget()) {
                // Qt keeps one icon of several sizes: the big icon's images,
                // with the small one's where it adds a size.
                QIcon icon = uiqt::ToQIcon(m_hIconBig);
                const QIcon small = uiqt::ToQIcon(m_hIconSmall);
                // With a big icon of 32 pixels and a small one of 16 and 32, just the 16 is added;
                // the big icon's own 32 stays.
                for (const QSize& size : small.availableSizes()) {
                    if (!icon.availableSizes().contains(size)) {
                        icon.addPixmap(small.pixmap(size));
                    }
                }
                widget->setWindowIcon(icon);
            }
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_PAINT:
        case WM_ICONERASEBKGND:
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

struct CPaintDC::Painting {
    // Declared before the surface, which draws through it, so that the surface is destroyed first.
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<DrawSurface> surface;
};

CPaintDC::CPaintDC(CWnd* pWnd) : m_pPainting(std::make_unique<Painting>()) {
    QWidget* widget = pWnd != nullptr ? pWnd->GetWidget() : nullptr;
    auto* window = qobject_cast<uiqt::DialogWindow*>(widget);
    // Outside a paint event there is nothing to paint on; the drawing is kept
    // instead, so it stays harmless.
    if (window != nullptr && window->IsPainting()) {
        // IsPainting holds while the window's paintEvent sends WM_PAINT, the time in which Qt
        // allows a painter on a widget.
        m_pPainting->painter = std::make_unique<QPainter>(window);
        m_pPainting->surface = std::make_unique<uiqt::PainterSurface>(m_pPainting->painter.get());
    } else {
        m_pPainting->surface = std::make_unique<RecordingSurface>();
    }
    Attach(m_pPainting->surface->GetHdc());
}

CPaintDC::~CPaintDC() {
    // The handle belongs to the surface, so it is let go before m_pPainting is destroyed.
    Detach();
}
