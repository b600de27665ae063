// A listing as text (standard output, an exported file, the clipboard): the column
// headings, then one line of seven texts per record, as tab-separated lines or as RFC 4180
// CSV. The window's copy and export and the companion's listing share it, so they agree.
#pragma once

#include <string>

#include "datalog/LogListing.h"
#include "datalog/OutputBuffer.h"

enum class ListingFormat { Tabs, Csv };

class ListingWriter final : public LogRowSink {
public:
    ListingWriter(ListingFormat format, OutputBuffer& out);

    // The heading line. Nothing reaches the output before the buffer fills, so a log that
    // then fails to open leaves no output once Discard()ed.
    void WriteHeadings();
    // A listing's rows begin with the heading line.
    void Begin() override { WriteHeadings(); }
    void AddRow(const char* const* ppszTexts) override;

private:
    char* PutField(char* p, const char* psz) const;

    ListingFormat m_format;
    OutputBuffer& m_out;
    std::string m_strHeadings;  // the heading line, with its line end
};
