#include "platform/os/win32/Native.h"

#include "platform/os/Errors.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace os::native {

namespace {

// The errno value of a failed call's error; EIO for one that gave none.
int ErrnoOf(DWORD dwError) {
    switch (dwError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_INVALID_OWNER:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which the headers here do not name
            return EDQUOT;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOMEM;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return ENAMETOOLONG;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return EOPNOTSUPP;
        case ERROR_TOO_MANY_LINKS:
            return EMLINK;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_OPERATION_ABORTED:
            return EINTR;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        default:
            return EIO;
    }
}

int LastErrno() {
    return ErrnoOf(::GetLastError());
}

// The path as Win32 takes it: wide, and past the old length limit in its long form, whose
// "\\?\" turns off the parsing that limit belongs to (so the path is made whole first).
std::wstring ApiPath(const char* pszPath) {
    std::wstring path = Wide(pszPath);
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    const DWORD nNeeded = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (nNeeded == 0) {
        return path;
    }
    std::wstring full(nNeeded, L'\0');
    const DWORD nGot = GetFullPathNameW(path.c_str(), nNeeded, full.data(), nullptr);
    if (nGot == 0 || nGot >= nNeeded) {
        return path;
    }
    full.resize(nGot);
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

bool IsLinkTag(DWORD dwTag) {
    return dwTag == IO_REPARSE_TAG_SYMLINK || dwTag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Whether the file behind h is itself a link (opened with FILE_FLAG_OPEN_REPARSE_POINT).
bool HandleIsLink(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag);
}

// Opens a name only to look at it: folders too, and anything however others hold it.
HANDLE OpenToLook(const char* pszPath, bool bFollowLinks) {
    const DWORD dwFlags =
        FILE_FLAG_BACKUP_SEMANTICS | (bFollowLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(ApiPath(pszPath).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, dwFlags, nullptr);
}

// Where the file behind h is, in the form a user writes: without "\\?\" unless it is
// needed for its length.
int PathOfHandle(HANDLE h, std::wstring& path) {
    DWORD nNeeded = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
    if (nNeeded == 0) {
        return LastErrno();
    }
    path.assign(nNeeded, L'\0');
    const DWORD nGot = GetFinalPathNameByHandleW(h, path.data(), nNeeded, FILE_NAME_NORMALIZED);
    if (nGot == 0 || nGot >= nNeeded) {
        return nGot == 0 ? LastErrno() : EIO;
    }
    path.resize(nGot);
    if (path.size() < MAX_PATH - 12) {
        if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
            path = L"\\\\" + path.substr(8);
        } else if (path.rfind(L"\\\\?\\", 0) == 0) {
            path = path.substr(4);
        }
    }
    return 0;
}

struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

// Why a reader could not open the file: a holder that lets others read has it open for
// writing (a logger); one that does not shares it with nobody, whatever it does with it.
int HolderOf(const std::wstring& path, DWORD dwFlags) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, dwFlags, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return EBUSY;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? EHELDUNSHARED : EBUSY;
}

// Whether anybody has the file at path open for its contents; an open only to look at it
// does not count, as it keeps nothing from happening to the file.
bool IsOpenByAnybody(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The errno value of a rename's failure. A file that another program holds without letting
// it be deleted cannot be renamed, nor replaced; and where the file system replaces no file
// that is open at all, it refuses with "access denied", which is not about permissions then.
int RenameError(DWORD dwError, const std::wstring& to, bool bReplace) {
    if (dwError == ERROR_SHARING_VIOLATION ||
        (dwError == ERROR_ACCESS_DENIED && bReplace && IsOpenByAnybody(to))) {
        return EREADERHOLDS;
    }
    return ErrnoOf(dwError);
}

// The attributes a program may set; FILE_BASIC_INFO takes no others.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int ChangeHidden(HANDLE h, bool bHidden, bool& bChanged) {
    bChanged = false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        return LastErrno();
    }
    const DWORD dwWanted = (basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN)) |
                           (bHidden ? FILE_ATTRIBUTE_HIDDEN : 0);
    if (dwWanted == basic.FileAttributes) {
        return 0;
    }
    FILE_BASIC_INFO changed{};  // times of 0 stay as they are
    changed.FileAttributes = dwWanted & kSettableAttributes;
    if (changed.FileAttributes == 0) {
        changed.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (!SetFileInformationByHandle(h, FileBasicInfo, &changed, sizeof changed)) {
        return LastErrno();
    }
    bChanged = true;
    return 0;
}

int Rename(HANDLE h, const std::wstring& to, bool bReplace) {
    const size_t nNameBytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nNameBytes);
    auto* pInfo = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    pInfo->ReplaceIfExists = bReplace ? TRUE : FALSE;
    pInfo->RootDirectory = nullptr;
    pInfo->FileNameLength = static_cast<DWORD>(nNameBytes);
    std::memcpy(pInfo->FileName, to.data(), nNameBytes);
    if (SetFileInformationByHandle(h, FileRenameInfo, pInfo, static_cast<DWORD>(buffer.size()))) {
        return 0;
    }
    return RenameError(::GetLastError(), to, bReplace);
}

}  // namespace

std::wstring Wide(const char* pszUtf8, int nBytes) {
    if (pszUtf8 == nullptr || nBytes == 0 || (nBytes < 0 && *pszUtf8 == '\0')) {
        return {};
    }
    const int nChars = MultiByteToWideChar(CP_UTF8, 0, pszUtf8, nBytes, nullptr, 0);
    std::wstring wide(static_cast<size_t>(nChars > 0 ? nChars : 0), L'\0');
    if (nChars > 0) {
        MultiByteToWideChar(CP_UTF8, 0, pszUtf8, nBytes, wide.data(), nChars);
    }
    if (nBytes < 0 && !wide.empty()) {
        wide.pop_back();  // the terminator counted in
    }
    return wide;
}

std::string Utf8(const wchar_t* pszWide, int nChars) {
    if (pszWide == nullptr || nChars == 0 || (nChars < 0 && *pszWide == L'\0')) {
        return {};
    }
    const int nBytes =
        WideCharToMultiByte(CP_UTF8, 0, pszWide, nChars, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes > 0 ? nBytes : 0), '\0');
    if (nBytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, pszWide, nChars, utf8.data(), nBytes, nullptr, nullptr);
    }
    if (nChars < 0 && !utf8.empty()) {
        utf8.pop_back();
    }
    return utf8;
}

int Open(const char* pszPath, const OpenRequest& request, Handle& hOut) {
    hOut = INVALID_HANDLE_VALUE;
    DWORD dwAccess = GENERIC_READ;
    // Renaming a file over the log, or the log away, needs everyone's handles to allow it.
    DWORD dwShare = FILE_SHARE_DELETE;
    DWORD dwDisposition = OPEN_EXISTING;
    if (request.bWrite) {
        dwAccess |= GENERIC_WRITE;
        if (request.disposition == Disposition::CreateNew) {
            // The new file gets its access list from the file it stands in for.
            dwAccess |= WRITE_DAC;
            dwDisposition = CREATE_NEW;
        } else if (request.disposition == Disposition::CreateAlways) {
            dwDisposition = CREATE_ALWAYS;
        } else {
            // A writer of a file that is there lets others read, as loggers do, so that a
            // reader refused can tell it is a writer in the way; readers of this layer are
            // refused all the same, by their own share mode. What is being made stays
            // private until it is complete.
            dwShare |= FILE_SHARE_READ;
        }
    } else if (request.bOthersRead) {
        dwShare |= FILE_SHARE_READ;
    }
    const std::wstring path = ApiPath(pszPath);
    // Creating over a hidden file takes the hidden attribute as well.
    DWORD dwFlags = (request.bHidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) |
                    FILE_FLAG_BACKUP_SEMANTICS;
    if (request.bNoFollow) {
        dwFlags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    HANDLE h =
        CreateFileW(path.c_str(), dwAccess, dwShare, nullptr, dwDisposition, dwFlags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_SHARING_VIOLATION && !request.bWrite) {
            return HolderOf(path, dwFlags);
        }
        if (dwError == ERROR_ACCESS_DENIED && !request.bWrite) {
            // A folder asked for without backup rights, say; the facts tell which.
            Facts facts;
            if (NameFacts(pszPath, !request.bNoFollow, facts) == 0 &&
                facts.kind == Kind::Directory) {
                return EISDIR;
            }
        }
        return ErrnoOf(dwError);
    }
    if (request.bNoFollow && HandleIsLink(h)) {
        CloseHandle(h);
        return ELOOP;
    }
    int error = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK) {
        error = ENODEV;
    } else if (!GetFileInformationByHandle(h, &info)) {
        error = LastErrno();
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = EISDIR;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT && request.bNoFollow) {
        // Another kind of reparse point (a cloud file, a deduplicated one): its contents,
        // not the point itself.
        CloseHandle(h);
        OpenRequest followed = request;
        followed.bNoFollow = false;
        return Open(pszPath, followed, hOut);
    }
    if (error != 0) {
        CloseHandle(h);
        return error;
    }
    hOut = h;
    return 0;
}

int Size(Handle h, uint64_t& nSize) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        return LastErrno();
    }
    nSize = static_cast<uint64_t>(size.QuadPart);
    return 0;
}

int Read(Handle h, void* pBuffer, uint32_t nBytes, uint32_t& nRead) {
    nRead = 0;
    while (nRead < nBytes) {
        DWORD dwGot = 0;
        if (!ReadFile(h, static_cast<char*>(pBuffer) + nRead, nBytes - nRead, &dwGot, nullptr)) {
            return LastErrno();
        }
        if (dwGot == 0) {
            break;  // the end of the file
        }
        nRead += dwGot;
    }
    return 0;
}

int Write(Handle h, const void* pBuffer, uint32_t nBytes, uint32_t& nWritten) {
    nWritten = 0;
    while (nWritten < nBytes) {
        DWORD dwPut = 0;
        if (!WriteFile(h, static_cast<const char*>(pBuffer) + nWritten, nBytes - nWritten, &dwPut,
                       nullptr)) {
            return LastErrno();
        }
        if (dwPut == 0) {
            return ENOSPC;
        }
        nWritten += dwPut;
    }
    return 0;
}

int Flush(Handle h) {
    return FlushFileBuffers(h) ? 0 : LastErrno();
}

int Close(Handle h) {
    return CloseHandle(h) ? 0 : LastErrno();
}

int Move(const char* pszFrom, const char* pszTo, bool bReplace) {
    const std::wstring from = ApiPath(pszFrom);
    const std::wstring to = ApiPath(pszTo);
    if (bReplace) {
        // Where the file system has it (NTFS on Windows 10 and later), the rename of POSIX
        // replaces a file that is open, as long as every handle lets others delete it: the
        // log can be held against writers through the swap.
        HANDLE h = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const size_t nNameBytes = to.size() * sizeof(wchar_t);
            std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nNameBytes);
            auto* pInfo = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
            constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
            constexpr DWORD kPosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
            pInfo->Flags = kReplaceIfExists | kPosixSemantics;
            pInfo->RootDirectory = nullptr;
            pInfo->FileNameLength = static_cast<DWORD>(nNameBytes);
            std::memcpy(pInfo->FileName, to.data(), nNameBytes);
            constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
            const BOOL bRenamed = SetFileInformationByHandle(h, kRenameInfoEx, pInfo,
                                                             static_cast<DWORD>(buffer.size()));
            const DWORD dwError = ::GetLastError();
            CloseHandle(h);
            if (bRenamed) {
                return 0;
            }
            // Anything but "not here" is the answer the plain rename would give as well.
            if (dwError != ERROR_INVALID_PARAMETER && dwError != ERROR_NOT_SUPPORTED &&
                dwError != ERROR_INVALID_FUNCTION &&
                dwError != 1287 /* ERROR_INVALID_INFO_CLASS */) {
                return RenameError(dwError, to, bReplace);
            }
        } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
            return EREADERHOLDS;
        }
    }
    const DWORD dwFlags = MOVEFILE_WRITE_THROUGH | (bReplace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(from.c_str(), to.c_str(), dwFlags)
               ? 0
               : RenameError(::GetLastError(), to, bReplace);
}

int HardLink(const char* pszNewName, const char* pszExisting) {
    // A name can be taken back only if the file may be deleted: while a program holds it
    // without letting it be, a further name would stay behind whatever happens next.
    HANDLE h =
        CreateFileW(ApiPath(pszExisting).c_str(), DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? EREADERHOLDS : LastErrno();
    }
    CloseHandle(h);
    return CreateHardLinkW(ApiPath(pszNewName).c_str(), ApiPath(pszExisting).c_str(), nullptr)
               ? 0
               : LastErrno();
}

int Delete(const char* pszPath) {
    if (DeleteFileW(ApiPath(pszPath).c_str())) {
        return 0;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? EREADERHOLDS : LastErrno();
}

int Position(Handle h, uint64_t& nAt) {
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(h, LARGE_INTEGER{}, &at, FILE_CURRENT)) {
        return LastErrno();
    }
    nAt = static_cast<uint64_t>(at.QuadPart);
    return 0;
}

int Seek(Handle h, uint64_t nAt) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(nAt);
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

int Truncate(Handle h, uint64_t nSize) {
    if (const int error = Seek(h, nSize)) {
        return error;
    }
    return SetEndOfFile(h) ? 0 : LastErrno();
}

namespace {

// HoldFolder, and with bNoFollow HoldFolderNoFollow.
int Hold(const char* pszPath, bool bNoFollow, Handle& hOut) {
    hOut = INVALID_HANDLE_VALUE;
    // Listing access is what the system counts in share modes; without it the missing
    // delete sharing would keep nobody from renaming the folder.
    HANDLE h = CreateFileW(
        ApiPath(pszPath).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (bNoFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_SHARING_VIOLATION ? EHELDUNSHARED : ErrnoOf(dwError);
    }
    if (bNoFollow && HandleIsLink(h)) {
        CloseHandle(h);
        return ELOOP;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        const int error = LastErrno();
        CloseHandle(h);
        return error;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return ENOTDIR;
    }
    hOut = h;
    return 0;
}

// The entries of a folder's listing, one record after the other in buffer; false at the
// end of the listing, with ERROR_NO_MORE_FILES.
bool NextListing(HANDLE h, bool bFirst, std::vector<LONGLONG>& buffer) {
    const FILE_INFO_BY_HANDLE_CLASS infoClass =
        bFirst ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    return GetFileInformationByHandleEx(h, infoClass, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)));
}

Kind KindOf(const FILE_ID_BOTH_DIR_INFO& entry) {
    // The reparse tag stands where the size of the extended attributes would. Wine marks a
    // Unix link to a folder as a reparse point without any tag: a link as well.
    if ((entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (IsLinkTag(entry.EaSize) || entry.EaSize == 0)) {
        return Kind::Link;
    }
    return (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory : Kind::Regular;
}

int List(HANDLE h, std::vector<FolderItem>& items) {
    std::vector<LONGLONG> buffer(8192);  // 64 KiB, aligned as the records need
    for (bool bFirst = true;; bFirst = false) {
        if (!NextListing(h, bFirst, buffer)) {
            const DWORD dwError = ::GetLastError();
            return dwError == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(dwError);
        }
        const auto* pAt = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* pEntry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(pAt);
            const int nChars = static_cast<int>(pEntry->FileNameLength / sizeof(wchar_t));
            const bool bDot = nChars == 1 && pEntry->FileName[0] == L'.';
            const bool bDotDot =
                nChars == 2 && pEntry->FileName[0] == L'.' && pEntry->FileName[1] == L'.';
            if (!bDot && !bDotDot) {
                items.push_back(FolderItem{Utf8(pEntry->FileName, nChars), KindOf(*pEntry)});
            }
            if (pEntry->NextEntryOffset == 0) {
                break;
            }
            pAt += pEntry->NextEntryOffset;
        }
    }
}

}  // namespace

int HoldFolder(const char* pszPath, Handle& hOut) {
    return Hold(pszPath, false, hOut);
}

int HoldFolderNoFollow(const char* pszPath, Handle& hOut) {
    return Hold(pszPath, true, hOut);
}

int Duplicate(Handle h, Handle& hOut) {
    hOut = INVALID_HANDLE_VALUE;
    HANDLE hProcess = GetCurrentProcess();
    return DuplicateHandle(hProcess, h, hProcess, &hOut, 0, FALSE, DUPLICATE_SAME_ACCESS)
               ? 0
               : LastErrno();
}

int ListFolder(Handle h, std::vector<FolderItem>& items) {
    items.clear();
    // A listing of its own: the held handle's place in its listing would be shared with
    // every duplicate of it, and a second listing at the same time would skip names.
    HANDLE hList =
        ReOpenFile(h, FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (hList == INVALID_HANDLE_VALUE) {
        return LastErrno();
    }
    int error = 0;
    try {
        error = List(hList, items);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    CloseHandle(hList);
    return error;
}

int SetHidden(const char* pszPath, bool bHidden, bool& bChanged) {
    bChanged = false;
    HANDLE h = CreateFileW(
        ApiPath(pszPath).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return LastErrno();
    }
    const int error = ChangeHidden(h, bHidden, bChanged);
    CloseHandle(h);
    return error;
}

int OpenToRename(Handle h, Handle& hRename) {
    hRename = ReOpenFile(h, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (hRename == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? EREADERHOLDS : LastErrno();
    }
    return 0;
}

int RenameOpen(Handle h, const char* pszTo, bool bReplace) {
    return Rename(h, ApiPath(pszTo), bReplace);
}

int SetHiddenOpen(Handle h, bool bHidden) {
    bool bChanged = false;
    return ChangeHidden(h, bHidden, bChanged);
}

int DeleteWhenClosed(Handle h) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition)
               ? 0
               : LastErrno();
}

int Reopen(Handle h, bool bWrite, bool bOthersRead, Handle& hOut) {
    const DWORD dwAccess = bWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD dwShare = FILE_SHARE_DELETE | (bWrite || bOthersRead ? FILE_SHARE_READ : 0);
    hOut = ReOpenFile(h, dwAccess, dwShare, 0);
    if (hOut == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? EREADERHOLDS : LastErrno();
    }
    return 0;
}

int OpenToTakeOver(const char* pszPath, Handle& hOut) {
    hOut = INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileW(ApiPath(pszPath).c_str(),
                           GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_SHARING_VIOLATION ? EBUSY : ErrnoOf(dwError);
    }
    Facts facts;
    int error = HandleFacts(h, facts);
    if (error == 0 && facts.kind != Kind::Regular) {
        error = facts.kind == Kind::Directory ? EISDIR : ENODEV;
    }
    if (error != 0) {
        CloseHandle(h);
        return error;
    }
    hOut = h;
    return 0;
}

int AppendContents(Handle hFrom, Handle hTo) {
    if (!SetFilePointerEx(hFrom, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(hTo, LARGE_INTEGER{}, nullptr, FILE_END)) {
        return LastErrno();
    }
    std::vector<char> buffer(size_t{1} << 20);
    for (;;) {
        uint32_t nRead = 0;
        if (const int error =
                Read(hFrom, buffer.data(), static_cast<uint32_t>(buffer.size()), nRead)) {
            return error;
        }
        if (nRead == 0) {
            return Flush(hTo);
        }
        uint32_t nWritten = 0;
        if (const int error = Write(hTo, buffer.data(), nRead, nWritten)) {
            return error;
        }
    }
}

int CopyOwner(Handle hFrom, Handle hTo) {
    PSID pFrom = nullptr;
    PSID pTo = nullptr;
    PSECURITY_DESCRIPTOR pFromDescriptor = nullptr;
    PSECURITY_DESCRIPTOR pToDescriptor = nullptr;
    if (GetSecurityInfo(hFrom, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pFrom, nullptr, nullptr,
                        nullptr, &pFromDescriptor) != ERROR_SUCCESS) {
        return 0;  // a file system without owners: nobody to give the file to
    }
    std::unique_ptr<void, LocalFreer> fromDescriptor(pFromDescriptor);
    if (GetSecurityInfo(hTo, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pTo, nullptr, nullptr,
                        nullptr, &pToDescriptor) != ERROR_SUCCESS) {
        return 0;
    }
    std::unique_ptr<void, LocalFreer> toDescriptor(pToDescriptor);
    if (pFrom == nullptr || pTo == nullptr || EqualSid(pFrom, pTo)) {
        return 0;
    }
    // Giving a file away takes the right to restore files; without it, it is not ours to do.
    HANDLE hOwner = ReOpenFile(hTo, WRITE_OWNER, FILE_SHARE_DELETE, 0);
    if (hOwner == INVALID_HANDLE_VALUE) {
        return EPERM;
    }
    const DWORD dwResult = SetSecurityInfo(hOwner, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                           pFrom, nullptr, nullptr, nullptr);
    CloseHandle(hOwner);
    return dwResult == ERROR_SUCCESS ? 0 : EPERM;
}

int CopySecurityAndAttributes(Handle hFrom, Handle hTo) {
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (GetSecurityInfo(hFrom, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl,
                        nullptr, &pDescriptor) == ERROR_SUCCESS) {
        std::unique_ptr<void, LocalFreer> descriptor(pDescriptor);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD dwRevision = 0;
        GetSecurityDescriptorControl(pDescriptor, &control, &dwRevision);
        // Exactly the log's list: inherited entries as inherited, a protected list protected.
        const SECURITY_INFORMATION info =
            DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                           : UNPROTECTED_DACL_SECURITY_INFORMATION);
        const DWORD dwResult =
            SetSecurityInfo(hTo, SE_FILE_OBJECT, info, nullptr, nullptr, pDacl, nullptr);
        if (dwResult != ERROR_SUCCESS && dwResult != ERROR_NOT_SUPPORTED &&
            dwResult != ERROR_INVALID_FUNCTION) {
            return ErrnoOf(dwResult);
        }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    BY_HANDLE_FILE_INFORMATION own{};
    if (!GetFileInformationByHandle(hFrom, &info) || !GetFileInformationByHandle(hTo, &own)) {
        return LastErrno();
    }
    // Hidden or not goes with the name the file has: a work name hides it until it takes
    // the log's.
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        (info.dwFileAttributes & kKept) | (own.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    return SetFileInformationByHandle(hTo, FileBasicInfo, &basic, sizeof basic) ? 0 : LastErrno();
}

int IsReadOnly(Handle h, bool& bReadOnly) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        return LastErrno();
    }
    bReadOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return 0;
}

int HandleFacts(Handle h, Facts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        return LastErrno();
    }
    facts.nVolume = info.dwVolumeSerialNumber;
    facts.nIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.nLinks = info.nNumberOfLinks;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        facts.kind = Kind::Directory;
    } else if (HandleIsLink(h)) {
        facts.kind = Kind::Link;
    } else if (GetFileType(h) == FILE_TYPE_DISK) {
        facts.kind = Kind::Regular;
    } else {
        facts.kind = Kind::Other;
    }
    return 0;
}

int NameFacts(const char* pszPath, bool bFollowLinks, Facts& facts) {
    HANDLE h = OpenToLook(pszPath, bFollowLinks);
    if (h == INVALID_HANDLE_VALUE) {
        return LastErrno();
    }
    const int error = HandleFacts(h, facts);
    CloseHandle(h);
    return error;
}

int FullPath(const char* pszPath, std::string& strFull, int& nLinks) {
    nLinks = 0;
    const std::wstring path = Wide(pszPath);
    const DWORD nNeeded = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (nNeeded == 0) {
        return LastErrno();
    }
    std::wstring full(nNeeded, L'\0');
    const DWORD nGot = GetFullPathNameW(path.c_str(), nNeeded, full.data(), nullptr);
    if (nGot == 0 || nGot >= nNeeded) {
        return nGot == 0 ? LastErrno() : EIO;
    }
    full.resize(nGot);
    strFull = Utf8(full.c_str());
    Facts facts;
    const int error = NameFacts(strFull.c_str(), /*bFollowLinks=*/false, facts);
    if (error != 0) {
        return error;
    }
    if (facts.kind != Kind::Link) {
        return 0;
    }
    HANDLE h = OpenToLook(strFull.c_str(), /*bFollowLinks=*/true);
    if (h == INVALID_HANDLE_VALUE) {
        return LastErrno();
    }
    std::wstring target;
    const int targetError = PathOfHandle(h, target);
    CloseHandle(h);
    if (targetError != 0) {
        return targetError;
    }
    strFull = Utf8(target.c_str());
    nLinks = 1;
    return 0;
}

int LockExclusive(Handle h) {
    OVERLAPPED at{};
    at.Offset = 0;
    at.OffsetHigh = 0x40000000;  // 2^62: past any file's end
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return 0;
    }
    const DWORD dwError = ::GetLastError();
    return dwError == ERROR_LOCK_VIOLATION || dwError == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                          : ErrnoOf(dwError);
}

uint64_t AvailableMemory() {
    // Wine answers calls that overlap in a process's first moments from a record it has not
    // yet filled in, all zeros, and several repairs at once would refuse their logs for want
    // of memory: one call at a time, and a machine without memory is one that did not say.
    static SRWLOCK s_lock = SRWLOCK_INIT;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    AcquireSRWLockExclusive(&s_lock);
    const BOOL bGot = GlobalMemoryStatusEx(&status);
    ReleaseSRWLockExclusive(&s_lock);
    if (!bGot || status.ullTotalPhys == 0) {
        return UINT64_MAX;
    }
    // What the process may still have: the smaller of the free memory and its own room.
    return status.ullAvailPhys < status.ullAvailVirtual ? status.ullAvailPhys
                                                        : status.ullAvailVirtual;
}

int UsableProcessors() {
    DWORD_PTR nProcess = 0;
    DWORD_PTR nSystem = 0;
    int n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem)) {
        for (; nProcess != 0; nProcess &= nProcess - 1) {
            ++n;
        }
    }
    if (n == 0) {
        n = static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    }
    return n > 0 ? n : 1;
}

namespace {

void (*g_pfnStop)() = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD dwEvent) {
    switch (dwEvent) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (g_pfnStop) {
                g_pfnStop();
            }
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: a few seconds for the step in hand.
            if (g_pfnStop) {
                g_pfnStop();
            }
            Sleep(4000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void CatchConsoleStops(void (*pfnStop)()) {
    g_pfnStop = pfnStop;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::vector<std::string> CommandLine() {
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* pArgs = CommandLineToArgvW(GetCommandLineW(), &n);
    if (pArgs == nullptr) {
        return args;
    }
    for (int i = 0; i < n; ++i) {
        args.push_back(Utf8(pArgs[i]));
    }
    LocalFree(pArgs);
    return args;
}

namespace {

UINT g_nFormerConsoleCodePage = 0;

void RestoreConsoleCodePage() {
    SetConsoleOutputCP(g_nFormerConsoleCodePage);
}

}  // namespace

void BinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The bytes are UTF-8: a console shows them as such only in its UTF-8 code page, which
    // goes back to what it was when the program ends.
    const auto IsConsole = [](DWORD dwStream) {
        HANDLE h = GetStdHandle(dwStream);
        return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR;
    };
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
        g_nFormerConsoleCodePage = GetConsoleOutputCP();
        if (g_nFormerConsoleCodePage != 0 && g_nFormerConsoleCodePage != CP_UTF8 &&
            SetConsoleOutputCP(CP_UTF8)) {
            std::atexit(RestoreConsoleCodePage);
        }
    }
}

bool HoldNamedMutex(const wchar_t* pszName) {
    // The handle is never closed: the system closes it as the process ends, however it ends.
    return CreateMutexW(nullptr, FALSE, pszName) != nullptr;
}

}  // namespace os::native
