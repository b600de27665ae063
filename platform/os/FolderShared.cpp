// What a held folder is on every platform; how it is let go of and how a name in it is
// spelled are each platform's own (Folder.cpp, win32/FolderWin.cpp).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/os/FaultPoint.h"
#include "platform/os/Folder.h"

namespace os {

Folder::~Folder() {
    Close();
}

Folder::Folder(Folder&& other) noexcept : m_h(std::exchange(other.m_h, INVALID_HANDLE_VALUE)) {
    std::memcpy(m_szPath, other.m_szPath, sizeof m_szPath);
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        Close();
        m_h = std::exchange(other.m_h, INVALID_HANDLE_VALUE);
        std::memcpy(m_szPath, other.m_szPath, sizeof m_szPath);
    }
    return *this;
}

bool Folder::BeginResolve(LPCSTR pszPath, Folder& folder, LinkWalk& walk) {
    if (!detail::Allowed(FileOp::Resolve, pszPath)) {
        return false;
    }
    walk = LinkWalk{};
    folder.Close();
    return (pszPath && *pszPath) || detail::Fail(ENOENT);
}

void Folder::Adopt(HANDLE h, const char* pszPath) {
    Close();
    m_h = h;
    std::snprintf(m_szPath, sizeof m_szPath, "%s", pszPath);
}

}  // namespace os
