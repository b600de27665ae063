// The logs opened last, most recent first, kept between runs in the program's settings:
// at most ten, each path once. The list's context menu offers them, numbered 1 to 9 and 0.
#pragma once

#include <vector>

#include "platform/ui/String.h"

class RecentLogs {
public:
    static constexpr size_t kMaxLogs = 10;

    // The list as the settings keep it; one that cannot be read leaves the list empty, and
    // one edited by hand is taken as far as it makes sense (no empty paths, no repeats,
    // ten at most).
    void Load();
    // FALSE when the settings could not be written; the list stays as it is.
    BOOL Save() const;

    // strPath becomes the first; an earlier entry of the same path goes, and so does the
    // eleventh.
    void Add(const CString& strPath);
    const std::vector<CString>& Paths() const { return m_paths; }

    // The menu's item for entry nIndex: its number as the access key ("&1" to "&9", "1&0")
    // and the path, shortened where it is long, with "&" kept as itself.
    static CString MenuText(size_t nIndex, const CString& strPath);

private:
    std::vector<CString> m_paths;
};

// A path no longer than about nMaxChars characters for a menu: the start of the path (its
// first part: root and folder, or drive), "…", and as many of the last folders as fit before the
// file's name, which is kept whole; control characters show as "?".
CString ShortenPathForMenu(const CString& strPath, int nMaxChars);
