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
    bool bWrite = false;
    bool bOthersRead = false;  // others may read (never write) while it is open
    Disposition disposition = Disposition::OpenExisting;
    bool bNoFollow = false;  // a symbolic link or junction at the path fails with ELOOP
};
// Only regular files open: a folder fails with EISDIR, a device with ENODEV. A file that
// another program holds against the access asked for fails with EBUSY.
int Open(const char* pszPath, const OpenRequest& request, Handle& h);
int Size(Handle h, uint64_t& nSize);
int Read(Handle h, void* pBuffer, uint32_t nBytes, uint32_t& nRead);
int Write(Handle h, const void* pBuffer, uint32_t nBytes, uint32_t& nWritten);
int Flush(Handle h);
int Close(Handle h);
// Renames in one step and durably (the rename is written through before it returns).
int Move(const char* pszFrom, const char* pszTo, bool bReplace);
int HardLink(const char* pszNewName, const char* pszExisting);
int Delete(const char* pszPath);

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

// An exclusive lock that only cooperating programs ask for: a byte far past the end of any
// file, so that it keeps no reader from the contents. EWOULDBLOCK while another holds it.
int LockExclusive(Handle h);

uint64_t AvailableMemory();
// Calls pfnStop on Ctrl+C, Ctrl+Break and a closed console, and keeps the process alive.
void CatchConsoleStops(void (*pfnStop)());
std::vector<std::string> CommandLine();
// Standard output and error take bytes as they are: no "\n" becomes "\r\n".
void BinaryStandardStreams();

// UTF-8 and UTF-16, whole zero-terminated texts or, given a length, that many units; the
// one conversion of platform/, which the class library's Windows half uses as well.
std::wstring Wide(const char* pszUtf8, int nBytes = -1);
std::string Utf8(const wchar_t* pszWide, int nChars = -1);

}  // namespace os::native
