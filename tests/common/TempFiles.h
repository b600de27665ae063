// Files in a temporary directory, and a writer holding one of them, for tests. Names are
// UTF-8 on every platform, as the file layer takes them.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The path a UTF-8 name stands for, and back: Windows' narrow strings are not UTF-8.
inline std::filesystem::path PathOfUtf8(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A writer holding a file open: on Linux with the exclusive lock that logging programs
// take, on Windows as the C runtime opens for writing (others may read and write), which
// is how loggers there hold their logs.
class WriterLock {
public:
#ifdef _WIN32
    explicit WriterLock(const std::string& path)
        : m_fd(_wsopen(PathOfUtf8(path).c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT, _SH_DENYNO)) {
        m_bLocked = m_fd >= 0;
    }
#else
    explicit WriterLock(const std::string& path) : m_fd(open(path.c_str(), O_RDWR)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_bLocked = m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
#endif
    ~WriterLock() {
        Release();
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    bool Locked() const {
        return m_bLocked;
    }
    void Release() {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
    bool m_bLocked = false;
};

class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        std::random_device seed;
        std::mt19937 rng(seed());
        const auto base = std::filesystem::temp_directory_path();
        do {
            m_path = base / ("quarnel-" + std::to_string(rng() % 1000000000u));
        } while (!std::filesystem::create_directory(m_path));
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "quarnel-XXXXXX").string();
        m_path = mkdtemp(tmpl.data());
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const {
        return Utf8OfPath(m_path / PathOfUtf8(name));
    }
    const std::filesystem::path& Root() const {
        return m_path;
    }

    // The names in the directory, or in a folder of it, sorted.
    std::vector<std::string> Names(const std::string& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(
                 folder.empty() ? m_path : m_path / PathOfUtf8(folder))) {
            names.push_back(Utf8OfPath(e.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(PathOfUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
