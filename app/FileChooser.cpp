#include "app/FileChooser.h"

#include <cstring>

#include "platform/os/System.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "res/Resource.h"

namespace {

// Paths are UTF-8, in which '\0', ' ', '\\' and '/' never occur inside a
// multi-byte character, so stepping byte by byte finds only whole characters.

// The directory and a name, with '/' between them unless the directory
// already ends in a separator. An empty directory gives "/name".
CString JoinPath(const CString& directory, const CString& name) {
    CString path = directory;
    const int length = directory.GetLength();
    const char last = length > 0 ? directory[length - 1] : '\0';
    if (last != '\\' && last != '/') {
        path += '/';
    }
    path += name;
    return path;
}

CString LoadStringOf(UINT nID) {
    CString str;
    str.LoadString(nID);
    return str;
}

}  // namespace

CFileChooser::CFileChooser(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                           LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpen),
      m_pParentWnd(pParentWnd),
      m_pathBuffer(kPathBufferBytes, '\0'),
      m_titleBuffer(kMaxChosenNameBytes, '\0') {
    std::memset(&m_openFileName, 0, sizeof m_openFileName);

    m_openFileName.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    m_openFileName.lpstrFilter = lpszFilter;
    // A given name starts the dialog; it is copied rather than written over,
    // since the caller's text may be read-only or shorter than a path.
    if (lpszFileName != nullptr) {
        std::strncpy(m_pathBuffer.data(), lpszFileName, m_pathBuffer.size() - 1);
    }
    m_openFileName.lpstrFile = m_pathBuffer.data();
    m_openFileName.nMaxFile = static_cast<DWORD>(m_pathBuffer.size());
    m_openFileName.lpstrFileTitle = m_titleBuffer.data();
    m_openFileName.nMaxFileTitle = static_cast<DWORD>(m_titleBuffer.size());
    m_openFileName.Flags = dwFlags | OFN_EXPLORER;
    m_openFileName.lpstrDefExt = lpszDefExt;
}

int CFileChooser::RunDialog() {
    const bool newRecord = LOBYTE(GetVersion()) >= 5;
    m_openFileName.lStructSize = newRecord ? OPENFILENAME_SIZE_FULL : OPENFILENAME_SIZE_VERSION_400;
    const BOOL chosen =
        m_bOpen ? GetOpenFileNameA(&m_openFileName) : GetSaveFileNameA(&m_openFileName);
    if (!chosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        CString strText;
        strText.Format(LoadStringOf(IDS_CHOSEN_PATH_TOO_LONG),
                       static_cast<unsigned>(m_openFileName.nMaxFile - 1));
        CWnd wndNone;
        CWnd& owner = m_pParentWnd != nullptr ? *m_pParentWnd : wndNone;
        owner.MessageBox(strText, LoadStringOf(IDS_MESSAGE_CAPTION), MB_OK | MB_ICONWARNING);
    }
    return chosen ? IDOK : IDCANCEL;
}

CString CFileChooser::GetNextPath(LPSTR& pos) const {
    LPSTR const buffer = m_openFileName.lpstrFile;
    if (pos == nullptr || buffer == nullptr || m_openFileName.nMaxFile == 0) {
        pos = nullptr;
        return CString();
    }
    // Every walk stops at the buffer's end as at a zero, so a text that fills
    // the buffer without its list terminator cannot lead past it.
    LPSTR const end = buffer + m_openFileName.nMaxFile;
    const auto at = [end](LPSTR p) { return p < end ? *p : '\0'; };
    const auto text = [end](LPSTR p) {
        LPSTR q = p;
        while (q < end && *q != '\0') {
            ++q;
        }
        return CString(p, static_cast<int>(q - p));
    };

    const bool explorer = (m_openFileName.Flags & OFN_EXPLORER) != 0;
    const char separator = explorer ? '\0' : ' ';
    const auto skipName = [&](LPSTR p) {
        while (at(p) != separator && at(p) != '\0') {
            ++p;
        }
        return p;
    };

    LPSTR point = pos;
    if (pos == buffer) {
        if ((m_openFileName.Flags & OFN_ALLOWMULTISELECT) == 0) {
            pos = nullptr;
            return text(buffer);
        }
        LPSTR first = skipName(buffer);
        // A space-separated list without a space holds one path.
        if (at(first) == '\0' && !explorer) {
            pos = nullptr;
            return text(buffer);
        }
        ++first;
        if (at(first) == '\0') {
            pos = nullptr;
            return text(buffer);
        }
        point = first;
    }

    CString directory = text(buffer);
    if (!explorer) {
        directory = CString(buffer, static_cast<int>(skipName(buffer) - buffer));
    }

    CString name = text(point);
    LPSTR next = skipName(point);
    if (!explorer && at(next) == '\0') {
        pos = nullptr;
    } else {
        if (!explorer) {
            name = CString(point, static_cast<int>(next - point));
        }
        ++next;
        pos = at(next) == '\0' ? nullptr : next;
    }
    return JoinPath(directory, name);
}
