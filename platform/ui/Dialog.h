// CDialog: a window made from a dialog template of the program's resources and
// run modally. The template's font sets the dialog units; the dialog opens
// centred on its owner (or the screen), with the focus on the first tab stop.
//
// Commands: a button sends WM_COMMAND with its identifier; IDOK reaches the
// virtual OnOK and IDCANCEL the virtual OnCancel, which by default end the
// dialog with that code. Enter presses the default push button (or the
// focused one); Escape sends IDCANCEL. The close box and the Close item of
// the system menu send WM_SYSCOMMAND SC_CLOSE, whose default processing ends
// the dialog with IDCANCEL.
//
// The system menu: the dialog keeps its own (Close, then what the program
// appends). On Windows what was appended goes onto the window's real system
// menu once OnInitDialog has run; on Linux the window manager owns the real
// one, so the dialog shows its own as a popup on a right click on its
// background and on Alt+Space. Either way a chosen item arrives as
// WM_SYSCOMMAND.
#pragma once

#include <memory>

#include "platform/ui/Dc.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

// The device context of a dialog's WM_PAINT: it paints on the window while the
// window is being painted, and draws nowhere visible at any other time.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();

private:
    // What the drawing goes to while the window paints; the backend's own.
    struct Painting;
    std::unique_ptr<Painting> m_pPainting;
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
};

// Attaches the dialog's control `nIDC` to `rControl` the first time it runs;
// later runs leave the attachment as it is.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Makes the window, runs it until it ends and destroys it; gives the end
    // code, or -1 when the template is missing or the window cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // The dialog's own system menu, made on first use: Close and the items
    // appended since. bRevert TRUE restores it to Close alone and gives nullptr.
    CMenu* GetSystemMenu(BOOL bRevert);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    BOOL IsIconic() const;

    // The template this dialog is made from; nullptr when it is not in the resources.
    const DialogTemplate* GetTemplate() const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // A command the dialog does not handle goes on to the application's map.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    CWnd* FindOwner() const;
    // The backend's part of DoModal and EndDialog (qt/DialogQt.cpp, win32/DialogWin.cpp).
    // Makes the window from the template, owned by pOwner's window, and attaches it; FALSE,
    // with nothing left behind, when it cannot.
    BOOL CreateModalWindow(const DialogTemplate& dialog, CWnd* pOwner);
    // Shows the window, with the focus on its first tab stop when bFocusFirst, and runs
    // its modal loop until EndModalLoop or the program's quit.
    void RunModalLoop(BOOL bFocusFirst);
    void EndModalLoop();

    CMenu m_sysMenu;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    int m_nModalResult = -1;
    bool m_bEnded = false;
};
