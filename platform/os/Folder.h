// A folder that holds still: a log's folder resolved once, one component at a time, into a
// handle that every later step names its files by, so that renaming or swapping a folder of
// the path meanwhile cannot send any of those steps elsewhere. On Linux a directory
// descriptor (every call below is an *at call relative to it); on Windows the folder opened
// without delete sharing for as long as it is held, so that it cannot be renamed, and names
// joined to the path it was opened by.
//
// Every call passes the file layer's fault point (SetFileCallHook) with the folder's path
// and, for a name, "FOLDER/NAME", so that tests can fail or stop any single step.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/os/Files.h"

namespace os {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    // The path it was resolved to: absolute, without links, "." or "..". For messages and
    // the fault point only; nothing is ever looked up by it again on Linux.
    const char* Path() const { return m_szPath; }
    // "FOLDER/NAME" for a name in it, for messages; false when that does not fit.
    bool PathOf(const char* pszName, char* pszOut, size_t nOut) const;
    void Close();

    // For the platform's half only.
    HANDLE Handle() const { return m_h; }
    void Adopt(HANDLE h, const char* pszPath);
    // What every resolve does first: the fault point, the folder and walk made empty, and
    // ENOENT for no path. False, with the error set, when the resolve ends there.
    static bool BeginResolve(LPCSTR pszPath, Folder& folder, LinkWalk& walk);

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
    char m_szPath[kMaxPathBytes] = "";
};

// Resolves pszPath, relative ones against the working directory, into the held folder of the
// file it names and that file's own name. The walk goes one component at a time, on what it
// holds, never on a name looked up again: each folder is opened without following a link,
// and a link met on the way (the last component's included) is read from the link itself and
// followed, its owner noted in walk for the caller's rule. ".." is lexical: it drops the last
// folder reached, whatever link led there. Fails with the lookup's error (ENOTDIR, ENOENT,
// EACCES, ...), ELOOP past LinkWalk::kMaxLinks links, ENAMETOOLONG when the folder's path or
// the name does not fit, or ESTALE when a component changed while it was being read.
BOOL OpenFolderOf(LPCSTR pszPath, Folder& folder, char* pszName, size_t nName, LinkWalk& walk);
// Resolves pszPath, which names a folder, the same way into that folder held: links on the
// way followed and their owners noted in walk. ENOTDIR when it names something else.
BOOL OpenFolder(LPCSTR pszPath, Folder& folder, LinkWalk& walk);
// Holds the folder that pszName names in parent, opened for listing and never through a
// link: ELOOP or ENOTDIR when the name is a link, ENOTDIR when it is no folder, EINVAL for
// "", ".", ".." or a name with a separator. On Windows junctions count as links.
BOOL OpenSubfolder(const Folder& parent, LPCSTR pszName, Folder& sub);
// A second handle on the same held folder, for work that outlives the first.
BOOL DuplicateFolder(const Folder& folder, Folder& copy);

// One name in a folder and what it stands for, a link not followed.
struct FolderEntry {
    enum class Type { File, Folder, Link, Other };
    std::string name;
    Type type = Type::Other;
};
// The names the folder holds, "." and ".." left out, in no particular order; on Windows in
// UTF-8, as every name of this layer.
BOOL ReadFolderEntries(const Folder& folder, std::vector<FolderEntry>& entries);

// CreateFileA for a name in the folder; the same accesses, share modes and dispositions.
// FILE_FLAG_OPEN_REPARSE_POINT makes a link at the name fail with ELOOP.
HANDLE OpenInFolder(const Folder& folder, LPCSTR pszName, DWORD dwAccess, DWORD dwShareMode,
                    DWORD dwDisposition, DWORD dwAttributes);
// MoveFileExA within the folder (MOVEFILE_REPLACE_EXISTING or not). On Windows a target
// name with a leading '.' gets the hidden attribute and one without loses it, so that a
// work name is hidden there too and the log never is.
BOOL RenameInFolder(const Folder& folder, LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags);
// CreateHardLinkA within the folder: pszNewName never replaces an existing name.
BOOL LinkInFolder(const Folder& folder, LPCSTR pszNewName, LPCSTR pszExisting);
BOOL DeleteInFolder(const Folder& folder, LPCSTR pszName);
// The facts of the name itself (a link not followed); ENOENT when there is no such name.
BOOL GetNameFactsInFolder(const Folder& folder, LPCSTR pszName, FileFacts& facts);
// True when the name (not followed) is the file behind h; ESTALE when it is another file.
BOOL NameIsFile(const Folder& folder, LPCSTR pszName, HANDLE h);
// Makes the folder's entries (new names, renames) durable.
BOOL SyncFolder(const Folder& folder);
// A new file without a name in the folder (mode 0600): EOPNOTSUPP where the file system
// cannot make one, CreatePrivateFile is then the named fallback.
HANDLE CreateUnnamedFile(const Folder& folder);
// Creates the name exclusively, mode 0600, for writing (hidden on Windows where the name
// has a leading '.').
HANDLE CreatePrivateFile(const Folder& folder, LPCSTR pszName);
// Gives the open file h the further name pszNewName in the folder, never replacing a name:
// an unnamed file its first, an opened file a second. EPERM or EXDEV where the file system
// or the kernel's link rules forbid it.
BOOL LinkOpenFile(HANDLE h, const Folder& folder, LPCSTR pszNewName);
// Puts right what a stop left in the middle of a replace that takes two steps: where no open
// file can be replaced (Windows on FAT, shares, wine), RenameInFolder over a file this
// process holds first renames that file aside, hidden, then gives the new one its name. A
// name left without a file gets the file back from its aside name; an aside name beside a
// name that holds a file again goes. Does nothing where a replace is one step.
BOOL SettleReplace(const Folder& folder, LPCSTR pszName);
// Swaps the files two names of the folder stand for, in one step; EOPNOTSUPP where the file
// system cannot.
BOOL ExchangeFiles(const Folder& folder, LPCSTR pszName1, LPCSTR pszName2);

}  // namespace os
