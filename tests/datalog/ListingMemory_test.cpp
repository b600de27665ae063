// A list that runs out of memory while a log is listed: the listing stops there, keeps
// the rows it made and says so; nothing is thrown past it.

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "datalog/LogListing.h"
#include "tests/datalog/LogFixture.h"

namespace {

class FailingSink final : public LogRowSink {
public:
    explicit FailingSink(int nRowsBeforeFailing) : m_nLeft(nRowsBeforeFailing) {}
    void Begin() override { m_nRows = 0; }
    void AddRow(const char* const*) override {
        if (m_nLeft-- == 0) {
            throw std::bad_alloc();
        }
        ++m_nRows;
    }
    int m_nRows = 0;

private:
    int m_nLeft;
};

TEST(ListingMemoryTest, StopsWhereMemoryRanOutAndSaysHowFarItGot) {
    TempDir dir;
    Bytes log;
    for (int i = 0; i < 5; ++i) {
        AppendSummary(log, 60 * i);
    }
    const std::string path = dir.Path("a_M.dat");
    WriteBytes(path, log);
    for (int nFailAt : {0, 3}) {
        FailingSink sink(nFailAt);
        const LogOpen result = ListLogRecords(path.c_str(), sink);
        EXPECT_EQ(result.status, LogOpenStatus::NoMemory);
        EXPECT_EQ(result.nError, ENOMEM);
        EXPECT_EQ(result.nRecords, nFailAt);
        EXPECT_EQ(result.nRecordsInFile, 5);
        EXPECT_EQ(sink.m_nRows, nFailAt);
    }
    // The file was opened, so a Browse sets the title as after any read.
    FailingSink sink(1);
    struct List {
        FailingSink& sink;
        void DeleteAllRows() { sink.Begin(); }
        void AddRow(const char* a, const char* b, const char* c, const char* d, const char* e,
                    const char* f, const char* g) {
            const char* texts[] = {a, b, c, d, e, f, g};
            sink.AddRow(texts);
        }
    } list{sink};
    EXPECT_TRUE(ListLogFile(path.c_str(), list));
}

}  // namespace
