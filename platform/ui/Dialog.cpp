#include "platform/ui/Dialog.h"

#include <QIcon>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Icon.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/IconQt.h"
#include "platform/ui/qt/PainterSurface.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

constexpr const char* kCloseItem = "關閉(&C)";

uiqt::DialogWindow* WindowOf(const CWnd* wnd) {
    return qobject_cast<uiqt::DialogWindow*>(wnd->GetWidget());
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr || rControl.m_hWnd != nullptr) {
        return;
    }
    HWND hControl = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    // A missing control, or one attached elsewhere, leaves the object without a window.
    if (hControl != nullptr) {
        rControl.SubclassWindow(hControl);
    }
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // A dialog object that goes while its window is up (not through DoModal's
    // end) takes its window along, so nothing refers to the object afterwards.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

const DialogTemplate* CDialog::GetTemplate() const {
    return AfxFindDialogTemplate(m_nIDTemplate);
}

CWnd* CDialog::FindOwner() const {
    if (m_pParentWnd != nullptr && m_pParentWnd->m_hWnd != nullptr) {
        return m_pParentWnd;
    }
    CWnd* main = AfxGetMainWnd();
    return main != nullptr && main != this && main->m_hWnd != nullptr ? main : nullptr;
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* dialog = GetTemplate();
    if (dialog == nullptr || m_hWnd != nullptr) {
        return -1;
    }
    CWnd* owner = FindOwner();
    uiqt::DialogWindow* window =
        uiqt::DialogWindow::Create(*dialog, owner != nullptr ? owner->GetWidget() : nullptr);
    if (window == nullptr) {
        return -1;
    }
    if (!Attach(uiqt::ToHwnd(window))) {
        delete window;
        return -1;
    }
    m_bEnded = false;
    m_nModalResult = -1;
    GetSystemMenu(FALSE);  // a window with a system menu has it from the start

    window->CentreOnOwner();
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
    if (focusFirst && window->FirstTabStop() != nullptr) {
        window->FirstTabStop()->setFocus();
    }
    if (!m_bEnded) {
        window->exec();
    }
    // Ended some other way than EndDialog (the application quitting): as cancelled.
    const INT_PTR result = m_bEnded ? m_nModalResult : IDCANCEL;
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    m_sysMenu.DestroyMenu();
    return result;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
    if (uiqt::DialogWindow* window = WindowOf(this)) {
        window->EndModal(nResult);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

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
        window->SetSystemMenu(m_sysMenu.m_hMenu);
    }
    return bRevert ? nullptr : &m_sysMenu;
}

HICON CDialog::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CDialog::GetIcon(BOOL bBigIcon) const {
    return bBigIcon ? m_hIconBig : m_hIconSmall;
}

BOOL CDialog::IsIconic() const {
    QWidget* widget = GetWidget();
    return widget != nullptr && widget->isMinimized();
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_INITDIALOG) {
        *pResult = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam)) {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessage(WM_CLOSE);
            }
            return 0;
        case WM_CLOSE:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
            return 0;
        case WM_SETICON: {
            HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            if (QWidget* widget = GetWidget()) {
                // Qt keeps one icon of several sizes: the big icon's images,
                // with the small one's where it adds a size.
                QIcon icon = uiqt::ToQIcon(m_hIconBig);
                const QIcon small = uiqt::ToQIcon(m_hIconSmall);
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

CPaintDC::CPaintDC(CWnd* pWnd) {
    QWidget* widget = pWnd != nullptr ? pWnd->GetWidget() : nullptr;
    auto* window = qobject_cast<uiqt::DialogWindow*>(widget);
    // Outside a paint event there is nothing to paint on; the drawing is kept
    // instead, so it stays harmless.
    if (window != nullptr && window->IsPainting()) {
        m_painter = std::make_unique<QPainter>(window);
        m_surface = std::make_unique<uiqt::PainterSurface>(m_painter.get());
    } else {
        m_surface = std::make_unique<RecordingSurface>();
    }
    Attach(m_surface->GetHdc());
}

CPaintDC::~CPaintDC() {
    Detach();
}
