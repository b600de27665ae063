// What every dialog does whatever window stands behind it: the modal run and its end, data
// exchange, the commands that end it, and the offer of unhandled commands to the
// application.
#include "platform/ui/Dialog.h"

#include "platform/ui/Icon.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"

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
    if (dialog == nullptr || m_hWnd != nullptr || !CreateModalWindow(*dialog, FindOwner())) {
        return -1;
    }
    m_bEnded = false;
    m_nModalResult = -1;
    GetSystemMenu(FALSE);  // a window with a system menu has it from the start

    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
    // OnInitDialog may have ended the dialog already, or destroyed its window.
    if (m_hWnd != nullptr && !m_bEnded) {
        RunModalLoop(focusFirst != 0);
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
    if (m_hWnd != nullptr) {
        EndModalLoop();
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

HICON CDialog::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CDialog::GetIcon(BOOL bBigIcon) const {
    return bBigIcon ? m_hIconBig : m_hIconSmall;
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
