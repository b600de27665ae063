#include "platform/os/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/os/FaultPoint.h"

namespace os {

namespace {

using detail::Allowed;
using detail::Fail;
using detail::ToFd;
using detail::ToHandle;

int Fd(const Folder& folder) {
    return ToFd(folder.Handle());
}

// "FOLDER/NAME" for the fault point; the name alone when that does not fit, which only a
// test could tell.
struct NamePath {
    NamePath(const Folder& folder, const char* pszName) {
        if (!folder.PathOf(pszName, sz, sizeof sz)) {
            std::snprintf(sz, sizeof sz, "%s", pszName);
        }
    }
    char sz[kMaxPathBytes];
};

bool Allowed(FileOp op, const Folder& folder, const char* pszName, unsigned nMode = 0) {
    const NamePath path(folder, pszName);
    return Allowed(op, path.sz, nMode);
}

// The folders walked so far: a descriptor for each (O_PATH: they need no read access, only
// search) and the path they make, so that ".." can go back to the last one lexically.
class Walk {
public:
    Walk() = default;
    ~Walk() {
        for (const int fd : m_fds) {
            close(fd);
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    bool Start() {
        const int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        m_fds.push_back(fd);
        m_ends.push_back(0);
        return true;
    }
    int Top() const { return m_fds.back(); }
    void Up() {
        if (m_fds.size() > 1) {
            close(m_fds.back());
            m_fds.pop_back();
            m_ends.pop_back();
            m_szPath[m_ends.back()] = '\0';
        }
    }
    void ToRoot() {
        while (m_fds.size() > 1) {
            Up();
        }
    }
    // Takes fd, the folder reached by name from the top.
    bool Down(int fd, const char* pName, size_t nName) {
        const size_t nAt = m_ends.back();
        if (nAt + 1 + nName >= sizeof m_szPath) {
            close(fd);
            errno = ENAMETOOLONG;
            return false;
        }
        m_szPath[nAt] = '/';
        std::memcpy(m_szPath + nAt + 1, pName, nName);
        m_szPath[nAt + 1 + nName] = '\0';
        m_fds.push_back(fd);
        m_ends.push_back(nAt + 1 + nName);
        return true;
    }
    // Hands the top folder over, held.
    void Finish(Folder& folder) {
        const int fd = m_fds.back();
        m_fds.pop_back();
        folder.Adopt(ToHandle(fd), m_ends.back() == 0 ? "/" : m_szPath);
    }

private:
    std::vector<int> m_fds;
    std::vector<size_t> m_ends;
    char m_szPath[kMaxPathBytes] = "";
};

// Reads the link that fd (opened with O_PATH | O_NOFOLLOW) stands for: the link itself, not
// whatever the name holds by now.
bool ReadLink(int fd, char* pszTarget, size_t nTarget) {
    const ssize_t n = readlinkat(fd, "", pszTarget, nTarget);
    if (n < 0) {
        return false;
    }
    if (static_cast<size_t>(n) >= nTarget) {
        errno = ENAMETOOLONG;
        return false;
    }
    pszTarget[n] = '\0';
    return true;
}

}  // namespace

void Folder::Close() {
    if (IsOpen()) {
        close(ToFd(m_h));
        m_h = INVALID_HANDLE_VALUE;
    }
}

bool Folder::PathOf(const char* pszName, char* pszOut, size_t nOut) const {
    const bool bRoot = std::strcmp(m_szPath, "/") == 0;
    const int n = std::snprintf(pszOut, nOut, "%s/%s", bRoot ? "" : m_szPath, pszName);
    return n >= 0 && static_cast<size_t>(n) < nOut;
}

namespace {

// The walk of OpenFolderOf and OpenFolder: pszName null when the whole path names a folder.
BOOL Resolve(LPCSTR pszPath, Folder& folder, char* pszName, size_t nName, LinkWalk& walk) {
    if (!Folder::BeginResolve(pszPath, folder, walk)) {
        return FALSE;
    }
    // What is still to walk. A relative path is walked from the root through the working
    // directory's own path, so that ".." above it stays lexical as well.
    std::vector<char> rest(2 * kMaxPathBytes);
    int n = 0;
    if (pszPath[0] == '/') {
        n = std::snprintf(rest.data(), rest.size(), "%s", pszPath);
    } else {
        char szCwd[kMaxPathBytes];
        if (!getcwd(szCwd, sizeof szCwd)) {
            return Fail(errno);
        }
        n = std::snprintf(rest.data(), rest.size(), "%s/%s", szCwd, pszPath);
    }
    if (n < 0 || static_cast<size_t>(n) >= rest.size()) {
        return Fail(ENAMETOOLONG);
    }
    Walk done;
    if (!done.Start()) {
        return Fail(errno);
    }
    size_t nAt = 0;
    for (;;) {
        while (rest[nAt] == '/') {
            ++nAt;
        }
        if (rest[nAt] == '\0') {
            if (pszName) {
                return Fail(EISDIR);  // the path ends in a folder: there is no file to name
            }
            done.Finish(folder);
            return TRUE;
        }
        const char* pName = rest.data() + nAt;
        const size_t nLength = std::strcspn(pName, "/");
        nAt += nLength;
        const bool bLast = rest[nAt + std::strspn(rest.data() + nAt, "/")] == '\0';
        if (nLength == 1 && pName[0] == '.') {
            continue;
        }
        if (nLength == 2 && pName[0] == '.' && pName[1] == '.') {
            done.Up();
            continue;
        }
        char szComponent[kMaxPathBytes];
        if (nLength >= sizeof szComponent) {
            return Fail(ENAMETOOLONG);
        }
        std::memcpy(szComponent, pName, nLength);
        szComponent[nLength] = '\0';
        // The component itself, whatever it is; everything below is judged on this open.
        const int fd = openat(done.Top(), szComponent, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return Fail(errno);
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            const int error = errno;
            close(fd);
            return Fail(error);
        }
        if (S_ISLNK(st.st_mode)) {
            char szTarget[kMaxPathBytes];
            const bool bRead = ReadLink(fd, szTarget, sizeof szTarget);
            const int error = errno;
            close(fd);
            if (!bRead) {
                return Fail(error == EINVAL || error == ENOENT ? ESTALE : error);
            }
            if (walk.nLinks == LinkWalk::kMaxLinks) {
                return Fail(ELOOP);
            }
            walk.owners[walk.nLinks++] = st.st_uid;
            // The target takes the link's place in what is still to walk.
            const size_t nTarget = std::strlen(szTarget);
            const size_t nTail = std::strlen(rest.data() + nAt);
            if (nTarget + 1 + nTail >= rest.size()) {
                return Fail(ENAMETOOLONG);
            }
            std::memmove(rest.data() + nTarget + 1, rest.data() + nAt, nTail + 1);
            std::memcpy(rest.data(), szTarget, nTarget);
            rest[nTarget] = '/';
            if (nTail == 0) {
                rest[nTarget] = '\0';
            }
            nAt = 0;
            if (szTarget[0] == '/') {
                done.ToRoot();
            }
            continue;
        }
        if (bLast && pszName) {
            close(fd);
            if (nLength >= nName) {
                return Fail(ENAMETOOLONG);
            }
            std::memcpy(pszName, szComponent, nLength + 1);
            done.Finish(folder);
            return TRUE;
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            return Fail(ENOTDIR);
        }
        if (!done.Down(fd, pName, nLength)) {
            return Fail(errno);
        }
    }
}

}  // namespace

BOOL OpenFolderOf(LPCSTR pszPath, Folder& folder, char* pszName, size_t nName, LinkWalk& walk) {
    return Resolve(pszPath, folder, pszName, nName, walk);
}

BOOL OpenFolder(LPCSTR pszPath, Folder& folder, LinkWalk& walk) {
    return Resolve(pszPath, folder, nullptr, 0, walk);
}

BOOL OpenSubfolder(const Folder& parent, LPCSTR pszName, Folder& sub) {
    if (!Allowed(FileOp::Open, parent, pszName)) {
        return FALSE;
    }
    sub.Close();
    if (!*pszName || std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0 ||
        std::strchr(pszName, '/')) {
        return Fail(EINVAL);
    }
    char szPath[kMaxPathBytes];
    if (!parent.PathOf(pszName, szPath, sizeof szPath)) {
        return Fail(ENAMETOOLONG);
    }
    // Readable, for the listing that comes next; a link at the name fails here instead of
    // leading anywhere.
    const int fd =
        openat(Fd(parent), pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Fail(errno);
    }
    sub.Adopt(ToHandle(fd), szPath);
    return TRUE;
}

BOOL DuplicateFolder(const Folder& folder, Folder& copy) {
    const int fd = fcntl(Fd(folder), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return Fail(errno);
    }
    copy.Adopt(ToHandle(fd), folder.Path());
    return TRUE;
}

BOOL ReadFolderEntries(const Folder& folder, std::vector<FolderEntry>& entries) {
    if (!Allowed(FileOp::List, folder.Path())) {
        return FALSE;
    }
    entries.clear();
    // A folder held for its names alone (O_PATH) cannot be listed; the listing opens it
    // again through itself, which no rename of it can redirect.
    const int fd = openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno);
    }
    DIR* pDir = fdopendir(fd);
    if (!pDir) {
        const int error = errno;
        close(fd);
        return Fail(error);
    }
    int error = 0;
    try {
        for (;;) {
            errno = 0;
            const dirent* pEntry = readdir(pDir);
            if (!pEntry) {
                error = errno;
                break;
            }
            const char* pszName = pEntry->d_name;
            if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) {
                continue;
            }
            unsigned char type = pEntry->d_type;
            if (type == DT_UNKNOWN) {
                // Some file systems leave the type to a look at the name itself.
                struct stat st {};
                if (fstatat(dirfd(pDir), pszName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT) {
                        continue;  // gone since it was read
                    }
                    error = errno;
                    break;
                }
                type = S_ISREG(st.st_mode)   ? DT_REG
                       : S_ISDIR(st.st_mode) ? DT_DIR
                       : S_ISLNK(st.st_mode) ? DT_LNK
                                             : DT_FIFO;
            }
            FolderEntry entry;
            entry.name = pszName;
            entry.type = type == DT_REG   ? FolderEntry::Type::File
                         : type == DT_DIR ? FolderEntry::Type::Folder
                         : type == DT_LNK ? FolderEntry::Type::Link
                                          : FolderEntry::Type::Other;
            entries.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    closedir(pDir);
    return error == 0 ? TRUE : Fail(error);
}

HANDLE OpenInFolder(const Folder& folder, LPCSTR pszName, DWORD dwAccess, DWORD dwShareMode,
                    DWORD dwDisposition, DWORD dwAttributes) {
    if (!Allowed(FileOp::Open, folder, pszName, (dwAccess & GENERIC_WRITE) ? 0666 : 0)) {
        return INVALID_HANDLE_VALUE;
    }
    const int fd =
        openat(Fd(folder), pszName, detail::OpenFlags(dwAccess, dwDisposition, dwAttributes), 0666);
    return detail::Opened(fd, dwAccess, dwShareMode);
}

BOOL RenameInFolder(const Folder& folder, LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags) {
    if (!Allowed(FileOp::Rename, folder, pszTo)) {
        return FALSE;
    }
    const int fd = Fd(folder);
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        return renameat(fd, pszFrom, fd, pszTo) == 0 ? TRUE : Fail(errno);
    }
    if (renameat2(fd, pszFrom, fd, pszTo, RENAME_NOREPLACE) == 0) {
        return TRUE;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return Fail(errno);
    }
    // No such rename here: a second name, which never replaces one, then the first goes.
    if (linkat(fd, pszFrom, fd, pszTo, 0) != 0) {
        return Fail(errno);
    }
    return unlinkat(fd, pszFrom, 0) == 0 ? TRUE : Fail(errno);
}

BOOL LinkInFolder(const Folder& folder, LPCSTR pszNewName, LPCSTR pszExisting) {
    if (!Allowed(FileOp::Link, folder, pszNewName)) {
        return FALSE;
    }
    return linkat(Fd(folder), pszExisting, Fd(folder), pszNewName, 0) == 0 ? TRUE : Fail(errno);
}

BOOL DeleteInFolder(const Folder& folder, LPCSTR pszName) {
    if (!Allowed(FileOp::Delete, folder, pszName)) {
        return FALSE;
    }
    return unlinkat(Fd(folder), pszName, 0) == 0 ? TRUE : Fail(errno);
}

BOOL GetNameFactsInFolder(const Folder& folder, LPCSTR pszName, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, folder, pszName)) {
        return FALSE;
    }
    struct stat st {};
    if (fstatat(Fd(folder), pszName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(errno);
    }
    facts = detail::FactsOf(st);
    return TRUE;
}

BOOL NameIsFile(const Folder& folder, LPCSTR pszName, HANDLE h) {
    if (!Allowed(FileOp::SameFile, folder, pszName)) {
        return FALSE;
    }
    struct stat atName {};
    struct stat opened {};
    if (fstatat(Fd(folder), pszName, &atName, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstat(ToFd(h), &opened) != 0) {
        return Fail(errno);
    }
    const bool bSame = atName.st_dev == opened.st_dev && atName.st_ino == opened.st_ino;
    return bSame ? TRUE : Fail(ESTALE);
}

BOOL SyncFolder(const Folder& folder) {
    if (!Allowed(FileOp::SyncDirectory, folder.Path())) {
        return FALSE;
    }
    // The held descriptor only finds names; a flush needs the folder itself opened.
    const int fd = openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno);
    }
    const int rc = fsync(fd);
    const int error = errno;
    close(fd);
    // Some file systems cannot sync a directory; their renames are as durable as they get.
    return rc == 0 || error == EINVAL || error == ENOTSUP ? TRUE : Fail(error);
}

HANDLE CreateUnnamedFile(const Folder& folder) {
    if (!Allowed(FileOp::CreateTemp, folder.Path(), 0600)) {
        return INVALID_HANDLE_VALUE;
    }
    // Naming it later goes through /proc; without /proc it could never be named.
    if (access("/proc/self/fd", X_OK) != 0) {
        Fail(EOPNOTSUPP);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = openat(Fd(folder), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Kernels and file systems without unnamed files say so in more than one way.
        const bool bUnsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        Fail(bUnsupported ? EOPNOTSUPP : errno);
        return INVALID_HANDLE_VALUE;
    }
    return ToHandle(fd);
}

HANDLE CreatePrivateFile(const Folder& folder, LPCSTR pszName) {
    if (!Allowed(FileOp::CreateTemp, folder, pszName, 0600)) {
        return INVALID_HANDLE_VALUE;
    }
    const int fd = openat(Fd(folder), pszName,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        Fail(errno);
        return INVALID_HANDLE_VALUE;
    }
    return ToHandle(fd);
}

BOOL LinkOpenFile(HANDLE h, const Folder& folder, LPCSTR pszNewName) {
    if (!Allowed(FileOp::Link, folder, pszNewName)) {
        return FALSE;
    }
    // Through /proc, which needs no privilege; the descriptor itself (AT_EMPTY_PATH) needs
    // one that log owners lack.
    char szProc[32];
    std::snprintf(szProc, sizeof szProc, "/proc/self/fd/%d", ToFd(h));
    if (linkat(AT_FDCWD, szProc, Fd(folder), pszNewName, AT_SYMLINK_FOLLOW) == 0) {
        return TRUE;
    }
    if (errno != ENOENT || access("/proc/self/fd", X_OK) == 0) {
        return Fail(errno);
    }
    return linkat(ToFd(h), "", Fd(folder), pszNewName, AT_EMPTY_PATH) == 0 ? TRUE : Fail(errno);
}

BOOL SettleReplace(const Folder&, LPCSTR) {
    return TRUE;  // renameat replaces in one step
}

BOOL ExchangeFiles(const Folder& folder, LPCSTR pszName1, LPCSTR pszName2) {
    if (!Allowed(FileOp::Exchange, folder, pszName2)) {
        return FALSE;
    }
    if (renameat2(Fd(folder), pszName1, Fd(folder), pszName2, RENAME_EXCHANGE) == 0) {
        return TRUE;
    }
    // Kernels and file systems without the exchange say so in more than one way.
    const bool bUnsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    return Fail(bUnsupported ? EOPNOTSUPP : errno);
}

}  // namespace os
