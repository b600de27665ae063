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

#include <vector>

#include "platform/os/Types.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/String.h"

class CWnd;

class CFileChooser {
public:
    // The path buffer holds the longest path the system opens, and the zero that ends a
    // list of names after it.
    static constexpr DWORD kPathBufferBytes = kMaxChosenPathBytes + 1;

    // bOpen: nonzero for an Open dialog, zero for Save As. lpszFileName, when
    // given, is the name the dialog starts with (copied, cut to the buffer).
    CFileChooser(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                 LPCSTR lpszFilter, CWnd* pParentWnd);
    virtual ~CFileChooser() = default;
    CFileChooser(const CFileChooser&) = delete;
    CFileChooser& operator=(const CFileChooser&) = delete;

    // IDOK when the user chose a file; IDCANCEL when cancelled or when the
    // dialog failed. A choice longer than the buffer is no choice either: a message box
    // over the parent says so, since the user did choose.
    virtual int RunDialog();

    // The position of the first path: the start of the file buffer.
    LPSTR GetPathStart() const { return m_openFileName.lpstrFile; }
    // The path at `pos`; moves `pos` to the next one, or to nullptr after the last.
    CString GetNextPath(LPSTR& pos) const;

    OPENFILENAME m_openFileName;

protected:
    BOOL m_bOpen;
    CWnd* m_pParentWnd;
    std::vector<char> m_pathBuffer;
    std::vector<char> m_titleBuffer;
};
