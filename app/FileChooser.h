// CFileChooser: runs the common open or save dialog with the caller's filter and
// flags, then hands out the chosen path or paths one at a time. Only RunDialog
// calls the platform; the hand-out reads the filled buffer alone.
//
//   CFileChooser chooser(TRUE, nullptr, nullptr, flags, filter, pOwner);
//   if (chooser.RunDialog() == IDOK)
//       for (LPSTR pos = chooser.GetPathStart(); pos != nullptr;)
//           CString path = chooser.GetNextPath(pos);
//
// The filter and default extension are referred to, not copied: they must stay
// valid until the dialog has run.
#pragma once

#include "platform/os/Types.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/String.h"

class CWnd;

class CFileChooser {
public:
    // bOpen: nonzero for an Open dialog, zero for Save As. lpszFileName, when
    // given, is the name the dialog starts with (copied, cut to the buffer).
    CFileChooser(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                 LPCSTR lpszFilter, CWnd* pParentWnd);
    virtual ~CFileChooser() = default;
    CFileChooser(const CFileChooser&) = delete;
    CFileChooser& operator=(const CFileChooser&) = delete;

    // IDOK when the user chose a file; IDCANCEL when cancelled or when the
    // dialog failed.
    virtual int RunDialog();

    // The position of the first path: the start of the file buffer.
    LPSTR GetPathStart() const { return m_openFileName.lpstrFile; }
    // The path at `pos`; moves `pos` to the next one, or to nullptr after the last.
    CString GetNextPath(LPSTR& pos) const;

    OPENFILENAME m_openFileName;

protected:
    BOOL m_bOpen;
    char m_pathBuffer[MAX_PATH];
    char m_titleBuffer[MAX_PATH];
};
