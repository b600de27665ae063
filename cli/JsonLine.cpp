/*
 * Builds one JSON object as text and encodes bytes as base64. Each adder writes its key through
 * Key, then appends its value to the shared m_fields, which holds the fields without the outer
 * braces. PutText does the quoting and escaping for keys and text values alike, and splits
 * characters with the same Utf8SequenceLength that IsValidUtf8 uses.
 */
#include "cli/JsonLine.h"

#include <cstdio>
#include <cstring>

#include "cli/PrintableName.h"

namespace {

void PutText(std::string& out, const char* pszText) {
    out += '"';
    // Unsigned, because bytes from 0x80 up could be negative as plain char and pass the c < 0x20
    // test below.
    const auto* p = reinterpret_cast<const unsigned char*>(pszText);
    while (*p) {
        const size_t nLength = Utf8SequenceLength(p);
        if (nLength == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the one byte that begins no character
            ++p;
            continue;
        }
        const unsigned char c = *p;
        if (nLength > 1) {
            out.append(reinterpret_cast<const char*>(p), nLength);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04x", c);
            out += sz;
        } else {
            out += static_cast<char>(c);
        }
        p += nLength;
    }
    out += '"';
}

}  // namespace

void JsonLine::Key(const char* pszKey) {
    // PutText leaves at least two quotes, so m_fields is empty only before the first field.
    // Repeated keys are not detected.
    if (!m_fields.empty()) {
        m_fields += ',';
    }
    PutText(m_fields, pszKey);
    m_fields += ':';
}

JsonLine& JsonLine::Int(const char* pszKey, long long n) {
    Key(pszKey);
    m_fields += std::to_string(n);
    return *this;
}

JsonLine& JsonLine::Bool(const char* pszKey, bool b) {
    Key(pszKey);
    m_fields += b ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Null(const char* pszKey) {
    Key(pszKey);
    m_fields += "null";
    return *this;
}

JsonLine& JsonLine::Text(const char* pszKey, const char* pszText) {
    Key(pszKey);
    PutText(m_fields, pszText);
    return *this;
}

JsonLine& JsonLine::Value(const char* pszKey, const std::string& json) {
    Key(pszKey);
    // Goes in unquoted and unescaped, so json must already be one complete JSON value.
    m_fields += json;
    return *this;
}

bool IsValidUtf8(const char* pszText) {
    const auto* p = reinterpret_cast<const unsigned char*>(pszText);
    while (*p) {
        const size_t nLength = Utf8SequenceLength(p);
        if (nLength == 0) {
            return false;
        }
        p += nLength;
    }
    return true;
}

std::string Base64(const void* pBytes, size_t nBytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = static_cast<const unsigned char*>(pBytes);
    std::string out;
    out.reserve((nBytes + 2) / 3 * 4);
    for (size_t i = 0; i < nBytes; i += 3) {
        // The last group may hold one or two bytes; the missing ones count as zero bits and their
        // digits become '='. The two bytes 0x48 0x69 give n = 0x486900, digits 18, 6 and 36, so
        // "SGk=".
        const size_t nHere = nBytes - i < 3 ? nBytes - i : 3;
        uint32_t n = static_cast<uint32_t>(p[i]) << 16;
        if (nHere > 1) {
            n |= static_cast<uint32_t>(p[i + 1]) << 8;
        }
        if (nHere > 2) {
            n |= p[i + 2];
        }
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += nHere > 1 ? kDigits[(n >> 6) & 63] : '=';
        out += nHere > 2 ? kDigits[n & 63] : '=';
    }
    return out;
}
