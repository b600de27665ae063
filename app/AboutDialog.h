// CAboutDialog: the About box, run from the main dialog's system menu.
#pragma once

#include "platform/ui/Dialog.h"

class CAboutDialog : public CDialog {
public:
    CAboutDialog();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
