// The common open and save dialogs, filled and read back through one
// OPENFILENAME record. The dialog itself is the system's file dialog: a
// QFileDialog on Linux (Qt's own, or the desktop's where the platform offers
// one), the common dialog on Windows.
#pragma once

#include <string>

#include "platform/os/Types.h"
#include "platform/ui/UiTypes.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The record in its full form; the size the caller puts in lStructSize tells
// which form it fills (76 bytes without the last three fields on a 32-bit host).
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of texts, display name then pattern, ended by an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; 0 starts on the first pair
    LPSTR lpstrFile;     // in: initial name or empty; out: the chosen path or paths
    DWORD nMaxFile;      // bytes of lpstrFile, terminators included
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using OPENFILENAME = OPENFILENAMEA;
using LPOPENFILENAMEA = OPENFILENAMEA*;

// The record's size on the 32-bit platform the program was designed for, with
// and without the three last fields; kept as values the program hands on.
inline constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = 76;
inline constexpr DWORD OPENFILENAME_SIZE_FULL = 88;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The most bytes one chosen path takes in UTF-8, its terminator included: the longest path
// the system opens. Linux's is PATH_MAX; Windows' is 32,767 UTF-16 units, each at most three
// bytes of UTF-8 (a surrogate pair, two units, is four).
#ifdef _WIN32
inline constexpr DWORD kMaxChosenPathBytes = 32767 * 3 + 1;
#else
inline constexpr DWORD kMaxChosenPathBytes = 4096;
#endif
// The most bytes of one file's name in UTF-8, terminator included: 255 bytes on Linux, 255
// UTF-16 units on Windows.
inline constexpr DWORD kMaxChosenNameBytes = 255 * 3 + 1;

// Why the last of the two calls below on this thread gave 0: 0 when the user cancelled.
DWORD CommDlgExtendedError();
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;      // no record, or not of a known size
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;  // no lpstrFile to fill
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;  // the choice is longer than nMaxFile

// Each shows the dialog modally and, when the user chooses, writes the result
// into lpstrFile (never more than nMaxFile bytes) and the chosen file's name
// into lpstrFileTitle, and returns nonzero. A single choice is the full path;
// several are the directory and then the names, each ended by a zero and the
// list by one more (OFN_EXPLORER), or all on one line separated by spaces.
// Cancelled, refused for a bad record, or a result that does not fit: 0, and
// the caller's buffers hold an empty text; CommDlgExtendedError tells which.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);

// Where an open dialog starts when the program knows of no folder yet: the user's documents
// (Linux: the desktop's Documents folder, or home while that does not exist; Windows:
// FOLDERID_Documents, wherever the user has moved it). UTF-8; empty when the system names
// none.
std::string AfxGetDocumentsFolder();
