/*
 * Turns a name into text that stays on one line, walking it one UTF-8 sequence at a time.
 * PrintableName asks Utf8SequenceLength what starts at the current byte, then copies the sequence
 * or writes its bytes as hex escapes.
 */
#include "cli/PrintableName.h"

#include <cstddef>

namespace {

void PutHex(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

size_t Utf8SequenceLength(const unsigned char* p) {
    const unsigned char c = p[0];
    if (c < 0x80) {
        return 1;
    }
    // The first continuation byte's range depends on the lead byte; the others are 80..BF.
    unsigned char nLow = 0x80;
    unsigned char nHigh = 0xBF;
    size_t nLength = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        // E0 80..9F would be an overlong form, and ED A0..BF a surrogate.
        nLow = c == 0xE0 ? 0xA0 : 0x80;
        nHigh = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        // F0 80..8F would be overlong, and F4 90 and above lies past U+10FFFF.
        nLow = c == 0xF0 ? 0x90 : 0x80;
        nHigh = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A terminating zero is below nLow, so p[2] is not read after it.
    if (p[1] < nLow || p[1] > nHigh) {
        return 0;
    }
    for (size_t i = 2; i < nLength; ++i) {
        if (!IsContinuation(p[i])) {  // the terminating zero stops here too
            return 0;
        }
    }
    return nLength;
}

std::string PrintableName(const char* pszName) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(pszName);
    while (*p) {
        const unsigned char c = *p;
        const size_t nLength = Utf8SequenceLength(p);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (nLength == 0 || c < 0x20 || c == 0x7F) {
            PutHex(out, c);
        } else if (c == 0xC2 && p[1] <= 0x9F) {
            // U+0080..U+009F: C1 controls, which some terminals obey as escapes.
            PutHex(out, p[0]);
            PutHex(out, p[1]);
        } else {
            out.append(reinterpret_cast<const char*>(p), nLength);
        }
        // An invalid byte is passed alone, so a good sequence right after it is still recognised:
        // FF 41 gives "\xFFA".
        p += nLength == 0 ? 1 : nLength;
    }
    return out;
}
