// The system's handle inside one of the file layer's, and the layer's own steps that both
// the path calls (FilesWin.cpp) and the held folder's (FolderWin.cpp) take, for the Windows
// sources of this folder.
#pragma once

#include "platform/os/Files.h"
#include "platform/os/win32/Native.h"

namespace os::detail {

// Null for a handle that was let go of.
native::Handle NativeOf(HANDLE h);

// Turns a handle open for writing into one that holds the file as a reader does (others may
// read, never write): a handle that writes would make every other open of the file fail,
// before another repair could even find the file locked.
int HoldForReading(HANDLE h);
// Takes the lock that keeps a second repair out, on the file behind h (held for reading).
int LockHeld(HANDLE h);

// What a CreateFileA request asks of the system.
native::OpenRequest RequestOf(DWORD dwAccess, DWORD dwShareMode, DWORD dwDisposition,
                              DWORD dwAttributes);
// Opens pszPath into a handle of the layer, without the fault point; a file created under a
// work name is hidden.
HANDLE OpenFile(const char* pszPath, native::OpenRequest request);
// Renames pszFrom to pszTo, the hidden attribute following the name: MoveFileExA without
// the fault point. Replacing a file that this process holds for reading keeps it held.
int Rename(const char* pszFrom, const char* pszTo, bool bReplace);

FileFacts FactsOf(const native::Facts& found);

}  // namespace os::detail
