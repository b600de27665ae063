/*
 * Moves 32-bit integers between the caller's byte buffer and variables, lowest byte first. The
 * signed operators convert through the DWORD ones, so byte order and failure handling sit in one
 * place.
 */
#include "platform/ui/Archive.h"

CArchive& CArchive::operator<<(DWORD value) {
    if (m_mode == store) {
        for (int i = 0; i < 4; ++i) {
            m_buffer.push_back(static_cast<BYTE>(value >> (8 * i)));
        }
    }
    return *this;
}

CArchive& CArchive::operator<<(int32_t value) {
    return *this << static_cast<DWORD>(value);
}

CArchive& CArchive::operator>>(DWORD& value) {
    value = 0;
    // If the buffer shrank below the read position, the subtraction wraps to a huge value; the
    // last test catches that.
    if (m_mode != load || m_buffer.size() - m_nReadPos < 4 || m_nReadPos > m_buffer.size()) {
        m_bFailed = TRUE;
        return *this;
    }
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<DWORD>(m_buffer[m_nReadPos + i]) << (8 * i);
    }
    m_nReadPos += 4;
    return *this;
}

CArchive& CArchive::operator>>(int32_t& value) {
    DWORD raw = 0;
    *this >> raw;
    value = static_cast<int32_t>(raw);
    return *this;
}
