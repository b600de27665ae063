#include "datalog/ListingWriter.h"

#include <cstring>

namespace {

// Quoting can double every byte of a text and add two quotes.
constexpr size_t kMaxFieldBytes = 2 * LogRowTexts::kTextSize + 2;
constexpr size_t kMaxLineBytes = kLogColumnCount * (kMaxFieldBytes + 1) + 2;

bool NeedsQuotes(const char* psz) {
    return std::strpbrk(psz, ",\"\r\n") != nullptr;
}

}  // namespace

ListingWriter::ListingWriter(ListingFormat format, OutputBuffer& out)
    : m_format(format), m_out(out) {
    // The headings live once, in the window's column list: "heading,width;heading,width;...".
    const char* const pszSep = format == ListingFormat::Csv ? "," : "\t";
    const char* p = kLogColumnSpec;
    for (int i = 0; *p; ++i) {
        const char* pEnd = std::strchr(p, ';');
        if (!pEnd) {
            pEnd = p + std::strlen(p);
        }
        const char* pComma = static_cast<const char*>(std::memchr(p, ',', pEnd - p));
        const std::string strHeading(p, pComma ? pComma : pEnd);
        std::string strField(2 * strHeading.size() + 2, '\0');
        if (i > 0) {
            m_strHeadings += pszSep;
        }
        m_strHeadings.append(strField.data(), PutField(strField.data(), strHeading.c_str()));
        p = *pEnd ? pEnd + 1 : pEnd;
    }
    m_strHeadings += format == ListingFormat::Csv ? "\r\n" : "\n";
}

void ListingWriter::DeleteAllRows() {
    m_out.Discard();
    m_out.Append(m_strHeadings.data(), m_strHeadings.size());
}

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
