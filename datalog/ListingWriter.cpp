/*
 * Builds listing lines directly in the output buffer's block. The heading line is made once in the
 * constructor and appended on demand; AddRow reserves room for the longest possible line, lets
 * PutField write each text, and commits the end it reached.
 */
#include "datalog/ListingWriter.h"

#include <cstring>

namespace {

// Quoting can double every byte of a text and add two quotes.
constexpr size_t kMaxFieldBytes = 2 * LogRowTexts::kTextSize + 2;
// Each field counts one separator, and the 2 covers "\r\n": with 48-byte texts that is 7 * 99 + 2
// = 695 bytes.
constexpr size_t kMaxLineBytes = kLogColumnCount * (kMaxFieldBytes + 1) + 2;

bool NeedsQuotes(const char* psz) {
    return std::strpbrk(psz, ",\"\r\n") != nullptr;
}

}  // namespace

ListingWriter::ListingWriter(ListingFormat format, OutputBuffer& out)
    : m_format(format), m_out(out) {
    const char* const pszSep = format == ListingFormat::Csv ? "," : "\t";
    for (int i = 0; i < kLogColumnCount; ++i) {
        if (i > 0) {
            m_strHeadings += pszSep;
        }
        // Sized for the worst case, every byte a quote; PutField's return value marks how much of
        // it is used.
        std::string strField(2 * std::strlen(kLogColumnHeadings[i]) + 2, '\0');
        m_strHeadings.append(strField.data(), PutField(strField.data(), kLogColumnHeadings[i]));
    }
    m_strHeadings += format == ListingFormat::Csv ? "\r\n" : "\n";
}

void ListingWriter::WriteHeadings() {
    m_out.Append(m_strHeadings.data(), m_strHeadings.size());
}

// Returns the position after the text and writes no terminating zero. In CSV, a"b becomes "a""b".
char* ListingWriter::PutField(char* p, const char* psz) const {
    if (m_format == ListingFormat::Csv && NeedsQuotes(psz)) {
        *p++ = '"';
        for (; *psz; ++psz) {
            if (*psz == '"') {
                *p++ = '"';
            }
            *p++ = *psz;
        }
        *p++ = '"';
        return p;
    }
    const size_t n = std::strlen(psz);
    std::memcpy(p, psz, n);
    return p + n;
}

void ListingWriter::AddRow(const char* const* ppszTexts) {
    const char chSep = m_format == ListingFormat::Csv ? ',' : '\t';
    char* p = m_out.Reserve(kMaxLineBytes);
    for (int i = 0; i < kLogColumnCount; ++i) {
        if (i > 0) {
            *p++ = chSep;
        }
        p = PutField(p, ppszTexts[i]);
    }
    if (m_format == ListingFormat::Csv) {
        *p++ = '\r';
    }
    *p++ = '\n';
    m_out.Commit(p);
}
