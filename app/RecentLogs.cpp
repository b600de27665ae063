#include "app/RecentLogs.h"

#include <algorithm>
#include <string>

#include "platform/ui/Settings.h"

namespace {

constexpr char kSection[] = "Recent";
constexpr char kLogsName[] = "Logs";
// A menu item as wide as a good part of a screen.
constexpr int kMenuChars = 60;
constexpr char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Characters, not bytes: UTF-8's continuation bytes do not count.
int CharsOf(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

void RecentLogs::Load() {
    std::vector<CString> stored;
    m_paths.clear();
    if (!CSettingsStore(kSection).Read(kLogsName, stored)) {
        return;
    }
    // Oldest first, so that the most recent ends first and a repeat keeps its first place.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        Add(*it);
    }
}

BOOL RecentLogs::Save() const {
    return CSettingsStore(kSection).Write(kLogsName, m_paths);
}

void RecentLogs::Add(const CString& strPath) {
    if (strPath.IsEmpty()) {
        return;
    }
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), strPath), m_paths.end());
    m_paths.insert(m_paths.begin(), strPath);
    if (m_paths.size() > kMaxLogs) {
        m_paths.resize(kMaxLogs);
    }
}

CString RecentLogs::MenuText(size_t nIndex, const CString& strPath) {
    std::string text = nIndex < 9 ? "&" + std::to_string(nIndex + 1) : "1&0";
    text += ' ';
    for (const char c : std::string(ShortenPathForMenu(strPath, kMenuChars).GetString())) {
        text += c;
        if (c == '&') {
            text += '&';  // a path's own "&" is no access key
        }
    }
    return CString(text.c_str());
}

CString ShortenPathForMenu(const CString& strPath, int nMaxChars) {
    std::string path = strPath.GetString();
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    if (CharsOf(path) <= nMaxChars) {
        return CString(path.c_str());
    }
    // The path's parts: the separator before each, the first after its root.
    std::vector<std::string> parts;
    size_t nStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (IsSeparator(path[i]) && i > 0 && !IsSeparator(path[i - 1]))) {
            parts.push_back(path.substr(nStart, i - nStart));
            nStart = i;
        }
    }
    if (parts.size() < 3) {
        return CString(path.c_str());  // nothing between the start and the name to leave out
    }
    const std::string head = parts.front();
    const char cSeparator = parts.back().front();
    std::string tail = parts.back();
    for (size_t i = parts.size() - 2; i > 0; --i) {
        // The start, its separator and the ellipsis, then the folders and the name.
        if (CharsOf(head) + 2 + CharsOf(parts[i] + tail) > nMaxChars) {
            break;
        }
        tail = parts[i] + tail;
    }
    return CString((head + cSeparator + kEllipsis + tail).c_str());
}
