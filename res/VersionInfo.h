// The version record: fixed values and the texts of its one string table.
#pragma once

#include <iterator>

#include "platform/os/Types.h"
#include "res/Resource.h"
#include "res/Version.h"

struct VersionString {
    const char* key;
    const char* value;
};

// The record points at its texts and does not own them, so the array behind strings must outlive
// it. That array has no end mark, which leaves stringCount as the bound for walking it.
struct VersionRecord {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    const char* stringTableKey;  // language and code page, as hexadecimal text
    WORD translation[2];         // language, code page
    const VersionString* strings;
    int stringCount;
};

inline constexpr DWORD VOS__WINDOWS32 = 0x00000004;
inline constexpr DWORD VFT_APP = 0x00000001;
inline constexpr WORD CODE_PAGE_UNICODE = 1200;  // 0x04B0

inline constexpr VersionString kVersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "Quarnel MFC Application"},
    {"FileVersion", QUARNEL_VERSION_COMMAS},
    {"InternalName", "Quarnel"},
    {"LegalCopyright", "Copyright (C) 2026"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Quarnel.EXE"},
    {"ProductName", "Quarnel Application"},
    {"ProductVersion", QUARNEL_VERSION_COMMAS},
};

// stringTableKey and translation both hold a language and a code page and have to agree: the key's
// last four digits, 04B0, are 1200, the CODE_PAGE_UNICODE in translation. The count is taken from
// the array itself, nine entries now, so a text added there needs no change here.
inline constexpr VersionRecord kVersionRecord = {
    .fileVersion = {QUARNEL_VERSION_NUMBERS},
    .productVersion = {QUARNEL_VERSION_NUMBERS},
    .fileFlags = 0,
    .fileOS = VOS__WINDOWS32,
    .fileType = VFT_APP,
    .stringTableKey = "040404B0",
    .translation = {RESOURCE_LANGUAGE, CODE_PAGE_UNICODE},
    .strings = kVersionStrings,
    .stringCount = static_cast<int>(std::size(kVersionStrings)),
};
