// A small archive of our own: 32-bit little-endian integers written to, or read from,
// an in-memory byte buffer that the caller owns and keeps alive while the archive is in
// use. A read past the end yields 0 and marks the archive as failed.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/os/Types.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(std::vector<BYTE>& buffer, Mode mode) : m_buffer(buffer), m_mode(mode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsStoring() const { return m_mode == store; }
    BOOL IsLoading() const { return m_mode == load; }
    // TRUE once a load has asked for more bytes than the buffer holds.
    BOOL HasFailed() const { return m_bFailed; }

    CArchive& operator<<(int32_t value);
    CArchive& operator<<(DWORD value);
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(DWORD& value);

private:
    std::vector<BYTE>& m_buffer;
    Mode m_mode;
    size_t m_nReadPos = 0;
    BOOL m_bFailed = FALSE;
};
