// The held folder on Windows: the folder opened without delete sharing for as long as it is
// held, which keeps every program from renaming or removing it, and its files named by the
// folder's path joined with their names. The folders above it are the file system's to
// keep: NTFS refuses to rename a folder while anything in it is open, wine does not.
//
// Links are followed as the path calls follow them: a link or junction at the last name is
// read for where it leads, one among the folders is left to the system.
#include "platform/os/Folder.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/FaultPoint.h"
#include "platform/os/win32/Handles.h"
#include "platform/os/win32/Native.h"

namespace os {

namespace {

using detail::Allowed;
using detail::Fail;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "FOLDER\NAME", the path a call names its file by; the fault point gets the name alone
// when that does not fit, and the call fails.
struct NamePath {
    NamePath(const Folder& folder, const char* pszName)
        : bFits(folder.PathOf(pszName, sz, sizeof sz)) {
        if (!bFits) {
            std::snprintf(sz, sizeof sz, "%s", pszName);
        }
    }
    char sz[kMaxPathBytes];
    bool bFits;
};

// The fault point for a name of the folder; false, with the last error, when it fails the
// call or the name does not fit.
bool Allowed(FileOp op, const NamePath& path, unsigned nMode = 0) {
    if (!Allowed(op, path.sz, nMode)) {
        return false;
    }
    return path.bFits || !Fail(ENAMETOOLONG);
}

}  // namespace

void Folder::Close() {
    if (IsOpen()) {
        native::Close(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }
}

bool Folder::PathOf(const char* pszName, char* pszOut, size_t nOut) const {
    // A drive's root ends in its separator already.
    const size_t nPath = std::strlen(m_szPath);
    const bool bEnds = nPath > 0 && IsSeparator(m_szPath[nPath - 1]);
    const int n = std::snprintf(pszOut, nOut, "%s%s%s", m_szPath, bEnds ? "" : "\\", pszName);
    return n >= 0 && static_cast<size_t>(n) < nOut;
}

BOOL OpenFolderOf(LPCSTR pszPath, Folder& folder, char* pszName, size_t nName, LinkWalk& walk) {
    if (!Folder::BeginResolve(pszPath, folder, walk)) {
        return FALSE;
    }
    if (IsSeparator(pszPath[std::strlen(pszPath) - 1])) {
        return Fail(EISDIR);  // the path ends in a folder: there is no file to name
    }
    // Against the working directory, ".." dropping the folder before it; a link at the last
    // name is read for where it leads.
    std::string strFull;
    int nLinks = 0;
    if (const int error = native::FullPath(pszPath, strFull, nLinks)) {
        return Fail(error);
    }
    const char* pSeparator = FindLastSeparator(strFull.c_str());
    if (!pSeparator || pSeparator[1] == '\0') {
        return Fail(EISDIR);
    }
    const char* pszOwnName = pSeparator + 1;
    size_t nFolder = static_cast<size_t>(pSeparator - strFull.c_str());
    if (nFolder == 0 || strFull[nFolder - 1] == ':') {
        ++nFolder;  // a drive's root keeps its separator: "C:" alone is a working directory
    }
    if (std::strlen(pszOwnName) >= nName || nFolder >= kMaxPathBytes) {
        return Fail(ENAMETOOLONG);
    }
    const std::string strFolder = strFull.substr(0, nFolder);
    native::Handle h = nullptr;
    if (const int error = native::HoldFolder(strFolder.c_str(), h)) {
        return Fail(error);
    }
    // Owners are security identifiers here: nobody's link counts as another user's.
    walk.nLinks = nLinks;
    std::memcpy(pszName, pszOwnName, std::strlen(pszOwnName) + 1);
    folder.Adopt(h, strFolder.c_str());
    return TRUE;
}

BOOL OpenFolder(LPCSTR pszPath, Folder& folder, LinkWalk& walk) {
    if (!Folder::BeginResolve(pszPath, folder, walk)) {
        return FALSE;
    }
    // A separator at the end names the folder before it, except where it is all the root
    // has ("C:\", "\"): "C:" alone would be that drive's working directory.
    std::string strPath = pszPath;
    while (strPath.size() > 1 && IsSeparator(strPath.back()) &&
           strPath[strPath.size() - 2] != ':') {
        strPath.pop_back();
    }
    // As OpenFolderOf resolves: against the working directory, ".." lexical, a link at the
    // last name read for where it leads.
    std::string strFull;
    int nLinks = 0;
    if (const int error = native::FullPath(strPath.c_str(), strFull, nLinks)) {
        return Fail(error);
    }
    if (strFull.size() >= kMaxPathBytes) {
        return Fail(ENAMETOOLONG);
    }
    native::Handle h = nullptr;
    if (const int error = native::HoldFolder(strFull.c_str(), h)) {
        return Fail(error);
    }
    walk.nLinks = nLinks;
    folder.Adopt(h, strFull.c_str());
    return TRUE;
}

BOOL OpenSubfolder(const Folder& parent, LPCSTR pszName, Folder& sub) {
    const NamePath path(parent, pszName);
    if (!Allowed(FileOp::Open, path.sz)) {
        return FALSE;
    }
    sub.Close();
    if (!*pszName || std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0 ||
        std::strpbrk(pszName, "\\/")) {
        return Fail(EINVAL);
    }
    if (!path.bFits) {
        return Fail(ENAMETOOLONG);
    }
    native::Handle h = nullptr;
    if (const int error = native::HoldFolderNoFollow(path.sz, h)) {
        return Fail(error);
    }
    sub.Adopt(h, path.sz);
    return TRUE;
}

BOOL DuplicateFolder(const Folder& folder, Folder& copy) {
    if (!folder.IsOpen()) {
        return Fail(EBADF);
    }
    native::Handle h = nullptr;
    if (const int error = native::Duplicate(folder.Handle(), h)) {
        return Fail(error);
    }
    copy.Adopt(h, folder.Path());
    return TRUE;
}

BOOL ReadFolderEntries(const Folder& folder, std::vector<FolderEntry>& entries) {
    if (!Allowed(FileOp::List, folder.Path())) {
        return FALSE;
    }
    entries.clear();
    if (!folder.IsOpen()) {
        return Fail(EBADF);
    }
    std::vector<native::FolderItem> items;
    if (const int error = native::ListFolder(folder.Handle(), items)) {
        return Fail(error);
    }
    try {
        entries.reserve(items.size());
        for (native::FolderItem& item : items) {
            FolderEntry entry;
            entry.name = std::move(item.name);
            entry.type = item.kind == native::Kind::Regular     ? FolderEntry::Type::File
                         : item.kind == native::Kind::Directory ? FolderEntry::Type::Folder
                         : item.kind == native::Kind::Link      ? FolderEntry::Type::Link
                                                                : FolderEntry::Type::Other;
            entries.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        entries.clear();
        return Fail(ENOMEM);
    }
    return TRUE;
}

HANDLE OpenInFolder(const Folder& folder, LPCSTR pszName, DWORD dwAccess, DWORD dwShareMode,
                    DWORD dwDisposition, DWORD dwAttributes) {
    const NamePath path(folder, pszName);
    if (!Allowed(FileOp::Open, path, (dwAccess & GENERIC_WRITE) ? 0666 : 0)) {
        return INVALID_HANDLE_VALUE;
    }
    return detail::OpenFile(path.sz,
                            detail::RequestOf(dwAccess, dwShareMode, dwDisposition, dwAttributes));
}

BOOL RenameInFolder(const Folder& folder, LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags) {
    const NamePath from(folder, pszFrom);
    const NamePath to(folder, pszTo);
    if (!Allowed(FileOp::Rename, to)) {
        return FALSE;
    }
    if (!from.bFits) {
        return Fail(ENAMETOOLONG);
    }
    const int error = detail::Rename(from.sz, to.sz, (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0);
    return error == 0 ? TRUE : Fail(error);
}

BOOL LinkInFolder(const Folder& folder, LPCSTR pszNewName, LPCSTR pszExisting) {
    const NamePath newName(folder, pszNewName);
    const NamePath existing(folder, pszExisting);
    if (!Allowed(FileOp::Link, newName)) {
        return FALSE;
    }
    if (!existing.bFits) {
        return Fail(ENAMETOOLONG);
    }
    // A second name shares the file's attributes: the earlier backup kept under a work name
    // stays as visible as the backup.
    const int error = native::HardLink(newName.sz, existing.sz);
    return error == 0 ? TRUE : Fail(error);
}

BOOL DeleteInFolder(const Folder& folder, LPCSTR pszName) {
    const NamePath path(folder, pszName);
    if (!Allowed(FileOp::Delete, path)) {
        return FALSE;
    }
    const int error = native::Delete(path.sz);
    return error == 0 ? TRUE : Fail(error);
}

BOOL GetNameFactsInFolder(const Folder& folder, LPCSTR pszName, FileFacts& facts) {
    const NamePath path(folder, pszName);
    if (!Allowed(FileOp::Facts, path)) {
        return FALSE;
    }
    native::Facts found;
    if (const int error = native::NameFacts(path.sz, /*bFollowLinks=*/false, found)) {
        return Fail(error);
    }
    facts = detail::FactsOf(found);
    return TRUE;
}

BOOL NameIsFile(const Folder& folder, LPCSTR pszName, HANDLE h) {
    const NamePath path(folder, pszName);
    if (!Allowed(FileOp::SameFile, path)) {
        return FALSE;
    }
    native::Facts atName;
    native::Facts opened;
    if (const int error = native::NameFacts(path.sz, /*bFollowLinks=*/false, atName)) {
        return Fail(error);
    }
    const native::Handle n = detail::NativeOf(h);
    if (const int error = n ? native::HandleFacts(n, opened) : EBADF) {
        return Fail(error);
    }
    const bool bSame = atName.nVolume == opened.nVolume && atName.nIndex == opened.nIndex;
    return bSame ? TRUE : Fail(ESTALE);
}

BOOL SyncFolder(const Folder& folder) {
    // Renames here are written through as they are made; a folder has nothing left to sync.
    return Allowed(FileOp::SyncDirectory, folder.Path()) ? TRUE : FALSE;
}

HANDLE CreateUnnamedFile(const Folder& folder) {
    if (Allowed(FileOp::CreateTemp, folder.Path(), 0600)) {
        Fail(EOPNOTSUPP);  // Windows makes no file without a name
    }
    return INVALID_HANDLE_VALUE;
}

HANDLE CreatePrivateFile(const Folder& folder, LPCSTR pszName) {
    const NamePath path(folder, pszName);
    if (!Allowed(FileOp::CreateTemp, path, 0600)) {
        return INVALID_HANDLE_VALUE;
    }
    native::OpenRequest request;
    request.bWrite = true;
    request.disposition = native::Disposition::CreateNew;
    return detail::OpenFile(path.sz, request);
}

BOOL LinkOpenFile(HANDLE, const Folder& folder, LPCSTR pszNewName) {
    const NamePath path(folder, pszNewName);
    if (!Allowed(FileOp::Link, path)) {
        return FALSE;
    }
    // A further name of an open log would be held by everyone who reads the log, and where
    // the file system cannot rename over a name that is held, neither the swap nor putting
    // the earlier backup back could happen while anybody reads: the repair copies instead.
    return Fail(EOPNOTSUPP);
}

BOOL SettleReplace(const Folder& folder, LPCSTR pszName) {
    FileFacts facts;
    bool bNamed = GetNameFactsInFolder(folder, pszName, facts) != FALSE;
    if (!bNamed && GetLastError() != ENOENT) {
        return FALSE;
    }
    // The aside names that a replace over a held file gives it (see SwapAside).
    for (int n = 0; n < 10; ++n) {
        char szAside[kMaxPathBytes];
        const int nLength = n == 0
                                ? std::snprintf(szAside, sizeof szAside, ".%s.old", pszName)
                                : std::snprintf(szAside, sizeof szAside, ".%s.old.%d", pszName, n);
        if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof szAside) {
            break;
        }
        FileFacts aside;
        if (!GetNameFactsInFolder(folder, szAside, aside)) {
            if (GetLastError() == ENOENT || GetLastError() == ENAMETOOLONG) {
                continue;
            }
            return FALSE;
        }
        if (aside.type != FileType::Regular) {
            continue;
        }
        if (!bNamed) {
            if (!RenameInFolder(folder, szAside, pszName, 0)) {
                return FALSE;
            }
            bNamed = true;
            continue;
        }
        // The swap had completed; a program still reading it keeps it until it lets go.
        DeleteInFolder(folder, szAside);
    }
    return TRUE;
}

BOOL ExchangeFiles(const Folder& folder, LPCSTR, LPCSTR pszName2) {
    const NamePath path(folder, pszName2);
    if (!Allowed(FileOp::Exchange, path)) {
        return FALSE;
    }
    return Fail(EOPNOTSUPP);  // Windows swaps no two names in one step
}

}  // namespace os
