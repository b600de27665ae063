// CLogViewDialog: the main dialog. "瀏覽" (IDOK) is the Browse command: it lets
// the user choose a data log, lists its records and shows its path as the
// title; the dialog stays open. "Fix Data" repairs the log last chosen.
// "取消", Escape and the close box end the dialog, and with it the program.
#pragma once

#include "listview/SortListCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/String.h"

class CLogViewDialog : public CDialog {
public:
    explicit CLogViewDialog(CWnd* pParent = nullptr);
    ~CLogViewDialog() override;

    // The Browse command.
    void OnOK() override;

    const CString& GetPath() const { return m_strPath; }
    CSortListCtrl& GetList() { return m_wndList; }
    HICON GetMainIcon() const { return m_hIcon; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnFixData();
    void OnChart();

    CString m_strPath;        // the log chosen by the last Browse; empty when it chose none
    CString m_strListedPath;  // the log the list shows: the last Browse that opened its file
    CSortListCtrl m_wndList;
    HICON m_hIcon;  // loaded once, never freed

    DECLARE_MESSAGE_MAP()
};
