// The Win32 calls that the Windows half of the file layer stands on, in plain types.
//
// <windows.h> and the layer's own Win32-shaped names (DWORD, CreateFileA, TRUE, ...) cannot
// share a source, so only Native.cpp includes the former, and the rest of the layer speaks
// to it through these. Paths are UTF-8; every call returns 0 or the errno value of its
// failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os::native {

using Handle = void*;

enum class Disposition { OpenExisting, CreateNew, CreateAlways };

struct OpenRequest {
    bool bWrite = false;       // others may read a file opened so, not one made so
    bool bOthersRead = false;  // others may read (never write) while it is open
    Disposition disposition = Disposition::OpenExisting;
    bool bNoFollow = false;  // a symbolic link or junction at the path fails with ELOOP
    bool bHidden = false;    // a file created gets the hidden attribute
};
// Only regular files open: a folder fails with EISDIR, a device with ENODEV. A file that
// another program has open for writing fails with EBUSY; one that it holds without letting
// others read, whatever it does with it, with EHELDUNSHARED.
int Open(const char* pszPath, const OpenRequest& request, Handle& h);
int Size(Handle h, uint64_t& nSize);
int Read(Handle h, void* pBuffer, uint32_t nBytes, uint32_t& nRead);
int Write(Handle h, const void* pBuffer, uint32_t nBytes, uint32_t& nWritten);
int Flush(Handle h);
int Close(Handle h);
// Renames in one step and durably (the rename is written through before it returns).
// EREADERHOLDS where another program has the file, or the one it replaces, open in a way
// that keeps it from being renamed or replaced.
int Move(const char* pszFrom, const char* pszTo, bool bReplace);
int HardLink(const char* pszNewName, const char* pszExisting);
int Delete(const char* pszPath);

// Where the file behind h may be read from next, and moving it there.
int Position(Handle h, uint64_t& nAt);
int Seek(Handle h, uint64_t nAt);
// Cuts the file behind h (open for writing) to nSize bytes.
int Truncate(Handle h, uint64_t nSize);

// A folder held open for as long as h is: others may read and write in it, but neither
// rename nor remove it. ENOTDIR for anything but a folder.
int HoldFolder(const char* pszPath, Handle& h);
// HoldFolder for the folder at pszPath itself, never one a link there leads to: ELOOP for a
// symbolic link or junction.
int HoldFolderNoFollow(const char* pszPath, Handle& h);
// A second handle to what h is open on, with the same access (a held folder stays held).
int Duplicate(Handle h, Handle& hOut);

// Gives the file at pszPath (a link itself, not followed) the hidden attribute or takes it
// away; bChanged tells whether it had to change.
int SetHidden(const char* pszPath, bool bHidden, bool& bChanged);

// A further handle to the file behind h, whatever its name is by now, that renames it,
// deletes it and sets its attributes, and lets every other handle be: EREADERHOLDS while
// another program has the file open without letting it be deleted.
int OpenToRename(Handle h, Handle& hRename);
// Renames the file behind h (from OpenToRename) to pszTo in one step; without bReplace an
// existing pszTo makes it fail with EEXIST.
int RenameOpen(Handle h, const char* pszTo, bool bReplace);
// The hidden attribute of the file behind h (from OpenToRename).
int SetHiddenOpen(Handle h, bool bHidden);
// The file behind h (from OpenToRename) goes when the last handle to it is closed.
int DeleteWhenClosed(Handle h);
// A new handle to the file behind h: for reading and writing, others may read and delete
// (bWrite), or as Open's reader does (others may delete, and read if bOthersRead).
int Reopen(Handle h, bool bWrite, bool bOthersRead, Handle& hOut);
// Opens pszPath (not followed) to take its file over: reading, renaming and deleting it,
// while others may only read. EBUSY as long as another program has it open for writing or
// without letting it be deleted.
int OpenToTakeOver(const char* pszPath, Handle& h);
// Appends the whole contents of the file behind hFrom to the end of the one behind hTo.
int AppendContents(Handle hFrom, Handle hTo);

// The owner of hTo becomes hFrom's (EPERM where this account may not give files away).
int CopyOwner(Handle hFrom, Handle hTo);
// The access list and the attributes (read-only, hidden, system, archive, not indexed).
int CopySecurityAndAttributes(Handle hFrom, Handle hTo);
int IsReadOnly(Handle h, bool& bReadOnly);

enum class Kind { Regular, Directory, Link, Other };
struct Facts {
    uint64_t nVolume = 0;
    uint64_t nIndex = 0;
    uint32_t nLinks = 0;
    Kind kind = Kind::Other;
};
int HandleFacts(Handle h, Facts& facts);
int NameFacts(const char* pszPath, bool bFollowLinks, Facts& facts);
// An absolute path without "." or "..", and where the path's last name is a link, where
// it leads.
int FullPath(const char* pszPath, std::string& strFull, int& nLinks);

// One name of a folder's listing and what it stands for, a link not followed (Link, never
// Other).
struct FolderItem {
    std::string name;
    Kind kind = Kind::Other;
};
// The names in the folder held by h, "." and ".." left out: listed through the handle, never
// by the folder's path looked up again.
int ListFolder(Handle h, std::vector<FolderItem>& items);

// An exclusive lock that only cooperating programs ask for: a byte far past the end of any
// file, so that it keeps no reader from the contents. EWOULDBLOCK while another holds it.
int LockExclusive(Handle h);

uint64_t AvailableMemory();
// The processors of the process's affinity; at least 1.
int UsableProcessors();
// Calls pfnStop on Ctrl+C, Ctrl+Break and a closed console, and keeps the process alive.
void CatchConsoleStops(void (*pfnStop)());
std::vector<std::string> CommandLine();
// Standard output and error take bytes as they are: no "\n" becomes "\r\n".
void BinaryStandardStreams();
// Makes the named mutex pszName exist, without owning it, until the process ends; false when
// the system would not make it.
bool HoldNamedMutex(const wchar_t* pszName);

// UTF-8 and UTF-16, whole zero-terminated texts or, given a length, that many units; the
// one conversion of platform/, which the class library's Windows half uses as well.
std::wstring Wide(const char* pszUtf8, int nBytes = -1);
std::string Utf8(const wchar_t* pszWide, int nChars = -1);

}  // namespace os::native
