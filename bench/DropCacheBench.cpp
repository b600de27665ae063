// Drops a benchmark's own files from the page cache, so that the next run reads them from the
// disk: walks DIR at any depth (by descriptor, links not followed) and asks the kernel to let
// go of each regular file's cached pages (posix_fadvise POSIX_FADV_DONTNEED). Only these
// files leave the cache; the rest of the machine's cache, which other work on a shared
// machine relies on, stays. Folders' entries and inodes stay cached too.
//
// Pages still dirty are not dropped, so --sync first writes each file out (fsync): needed
// once after the files were written, not between runs that only read them.
//
// Prints one line: "FILES files, BYTES bytes, CACHED bytes still cached" (counted with
// mincore after the drop; a file system that ignores the advice shows here).
//
// usage: bench-drop-cache [--sync] DIR

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Totals {
    long nFiles = 0;
    long long nBytes = 0;
    long long nCached = 0;
    bool bFailed = false;
};

void Fail(const std::string& path, const char* pszWhat, Totals* pTotals) {
    std::fprintf(stderr, "bench-drop-cache: %s: %s: %s\n", path.c_str(), pszWhat,
                 std::strerror(errno));
    pTotals->bFailed = true;
}

// The bytes of fd's file that are in the page cache.
bool CachedBytes(int fd, off_t nSize, long long* pnCached) {
    *pnCached = 0;
    if (nSize == 0) {
        return true;
    }
    void* p = mmap(nullptr, static_cast<size_t>(nSize), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        return false;
    }
    const long nPage = sysconf(_SC_PAGESIZE);
    const size_t nPages = (static_cast<size_t>(nSize) + nPage - 1) / nPage;
    std::vector<unsigned char> resident(nPages);
    const bool ok = mincore(p, static_cast<size_t>(nSize), resident.data()) == 0;
    munmap(p, static_cast<size_t>(nSize));
    for (size_t i = 0; ok && i < nPages; ++i) {
        *pnCached += (resident[i] & 1) ? nPage : 0;
    }
    return ok;
}

void DropFile(int dirFd, const char* pszName, const std::string& path, bool bSync,
              Totals* pTotals) {
    const int fd = openat(dirFd, pszName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Fail(path, "open", pTotals);
        return;
    }
    struct stat st {};
    long long nCached = 0;
    if (fstat(fd, &st) != 0) {
        Fail(path, "fstat", pTotals);
    } else if (bSync && fsync(fd) != 0) {
        Fail(path, "fsync", pTotals);
    } else if ((errno = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED)) != 0) {
        Fail(path, "posix_fadvise", pTotals);
    } else if (!CachedBytes(fd, st.st_size, &nCached)) {
        Fail(path, "mincore", pTotals);
    } else {
        ++pTotals->nFiles;
        pTotals->nBytes += st.st_size;
        pTotals->nCached += nCached;
    }
    close(fd);
}

// Takes dirFd's ownership.
void DropFolder(int dirFd, const std::string& path, bool bSync, Totals* pTotals) {
    DIR* d = fdopendir(dirFd);
    if (!d) {
        Fail(path, "fdopendir", pTotals);
        close(dirFd);
        return;
    }
    errno = 0;
    while (const dirent* e = readdir(d)) {
        const char* pszName = e->d_name;
        if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) {
            continue;
        }
        const std::string child = path + "/" + pszName;
        struct stat st {};
        if (fstatat(dirfd(d), pszName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            Fail(child, "fstatat", pTotals);
        } else if (S_ISDIR(st.st_mode)) {
            const int fd =
                openat(dirfd(d), pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                Fail(child, "open", pTotals);
            } else {
                DropFolder(fd, child, bSync, pTotals);
            }
        } else if (S_ISREG(st.st_mode)) {
            DropFile(dirfd(d), pszName, child, bSync, pTotals);
        }
        errno = 0;
    }
    if (errno != 0) {
        Fail(path, "readdir", pTotals);
    }
    closedir(d);
}

}  // namespace

int main(int argc, char** argv) {
    const bool bSync = argc == 3 && std::strcmp(argv[1], "--sync") == 0;
    if (argc != (bSync ? 3 : 2)) {
        std::fputs("usage: bench-drop-cache [--sync] DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Totals totals;
    if (fd < 0) {
        Fail(dir, "open", &totals);
        return 1;
    }
    DropFolder(fd, dir, bSync, &totals);
    std::printf("%ld files, %lld bytes, %lld bytes still cached\n", totals.nFiles, totals.nBytes,
                totals.nCached);
    return totals.bFailed ? 1 : 0;
}
