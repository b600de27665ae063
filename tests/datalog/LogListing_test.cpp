/*
 * Lists small logs from a temporary directory and compares the rows with expected texts. Most
 * tests write bytes to a file whose name gives the record kind, run ListLogFile into a recording
 * list and look at its rows; a planted old row shows whether the list was emptied. The test of
 * changes during a read uses ListLogRecords with a counting sink and alters the file from a fault
 * hook, which has to be cleared afterwards. The last tests skip files and compare FormatLogRow
 * with printf over many values.
 */
#include "datalog/LogListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LogFixture.h"
#include "platform/os/Files.h"

namespace {

using Row = std::vector<std::string>;

// A list of our own with the two operations the listing needs.
struct RecordingList {
    std::vector<Row> rows;
    int deletes = 0;
    void DeleteAllRows() {
        rows.clear();
        ++deletes;
    }
    template <typename... Texts>
    void AddRow(Texts... texts) {
        // Each text is copied into a string, so the row stays valid whatever the caller does with
        // its buffers. A row has as many entries as texts were passed, so comparing whole rows
        // checks the number of columns too.
        rows.push_back(Row{texts...});
    }
};

// Each test gets a fresh fixture, but the cases looped over within one test share its directory
// and list, so a case that reuses a name overwrites the earlier file.
class LogListingTest : public ::testing::Test {
protected:
    // Lists bytes written to a file of the given name; the list starts with one old row.
    bool List(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.Path(name);
        // Some names contain a folder, such as logX.old/abc, which must exist before the file can
        // be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, bytes);
        list.rows = {Row{"old"}};
        return ListLogFile(path.c_str(), list);
    }

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (const Row& row : list.rows) {
            texts.push_back(row.at(column));
        }
        return texts;
    }

    TempDir dir;
    RecordingList list;
};

TEST_F(LogListingTest, SummaryRecordTexts) {
    Bytes log;
    // 17:46:40 is not on a whole minute, so this row ends its status text with the X mark; the
    // next one, at 10:00:00, has a blank there.
    AppendSummary(log, 1000000000, 0x0603, 1.5f, 2.25f, -0.5f, 12345.678f);
    // Covers texts that outgrow their usual width: AL 0x1FF takes three digits instead of two, and
    // 1e9 takes 13 characters where values are otherwise padded to 10.
    AppendSummary(log, LogTimeOf(2024, 5, 1, 10, 0, 0), 0xFFFF, 0.0f, 1e9f, -3.14159f,
                  0.005f);  // 0.005f lies below 0.005
    ASSERT_TRUE(List("a_M.dat", log));
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0], (Row{"1000000000", "2001/09/08 17:46:40", "03 1 1 X", "      1.50",
                                 "      2.25", "     -0.50", "  12345.68"}));
    EXPECT_EQ(list.rows[1], (Row{"1714586400", "2024/05/01 10:00:00", "1FF 1 1  ", "      0.00",
                                 "1000000000.00", "     -3.14", "      0.00"}));
}

TEST_F(LogListingTest, SampleRecordsHaveEmptySummaryTexts) {
    Bytes log;
    AppendSample(log, -1, 0, 1.5f);
    ASSERT_TRUE(List("a_X.dat", log));
    ASSERT_EQ(list.rows.size(), 1u);
    // A sample has only the last value; the other three columns are empty texts rather than zeros,
    // and the row keeps its full number of columns.
    EXPECT_EQ(list.rows[0],
              (Row{"-1", "2106/02/06 22:28:15", "00 0 0  ", "      1.50", "", "", ""}));
}

// In 5, 5, 5, 7 the first two records equal their successor and are marked; the third is followed
// by 7 and is not, although it repeats the one before it. In 5, 7, 5 the equal times are not
// neighbours, so nothing is marked.
TEST_F(LogListingTest, SampleMarkComparesWithTheNextRecordOnly) {
    const struct {
        std::vector<int32_t> times;
        std::vector<bool> marks;
    } cases[] = {
        {{5, 5, 5, 7}, {true, true, false, false}},
        {{5, 7, 5}, {false, false, false}},
        {{9, 9}, {true, false}},  // the last record never has the mark
        {{9}, {false}},
    };
    for (const auto& c : cases) {
        Bytes log;
        for (int32_t t : c.times) {
            AppendSample(log, t);
        }
        ASSERT_TRUE(List("s_X.dat", log));
        ASSERT_EQ(list.rows.size(), c.marks.size());
        for (size_t i = 0; i < c.marks.size(); ++i) {
            EXPECT_EQ(list.rows[i][2].back() == 'X', c.marks[i]) << "record " << i;
        }
    }
}

// The mark depends on the kind as well as the time: 01:01:00 is marked in an hour log, though it
// would be on the period of a minute log. Time 0 is a multiple of 60 but falls at 22:28:16, so it
// is marked.
TEST_F(LogListingTest, SummaryMarkForTimesOffTheirPeriod) {
    const struct {
        const char* name;
        int32_t time;
        const char* date;
        bool mark;
    } cases[] = {
        {"m_M.dat", 0, "2106/02/06 22:28:16", true},
        {"m_M.dat", 28860, "1970/01/01 00:01:00", false},
        {"m_M.dat", 28861, "1970/01/01 00:01:01", true},
        {"h_H.dat", 32400, "1970/01/01 01:00:00", false},
        {"h_H.dat", 32460, "1970/01/01 01:01:00", true},
        {"d_D.dat", 115200, "1970/01/02 00:00:00", false},
        {"d_D.dat", 86400, "1970/01/01 16:00:00", true},
    };
    for (const auto& c : cases) {
        Bytes log;
        AppendSummary(log, c.time);
        ASSERT_TRUE(List(c.name, log));
        ASSERT_EQ(list.rows.size(), 1u);
        EXPECT_EQ(list.rows[0][1], c.date);
        EXPECT_EQ(list.rows[0][2], c.mark ? "00 0 0 X" : "00 0 0  ") << c.name << " " << c.time;
    }
}

// Only whole records become rows: 45 bytes of 22-byte records give two rows and leave one byte. A
// file too short for one record, or empty, still lists successfully with no rows.
TEST_F(LogListingTest, TrailingBytesMakeNoRow) {
    const struct {
        const char* name;
        size_t bytes;
        size_t rows;
    } cases[] = {
        {"a_X.dat", 9, 0},  {"a_M.dat", 21, 0}, {"a_H.dat", 45, 2},
        {"a_X.dat", 30, 3}, {"a_D.dat", 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(List(c.name, Bytes(c.bytes, 0x11)));
        EXPECT_EQ(list.rows.size(), c.rows) << c.name << " of " << c.bytes << " bytes";
    }
}

// The last dot is looked for in the whole path, folders included. In logX.old/abc it is the
// folder's dot, so X names the kind and the 22 bytes are read as samples; in old.logs/abc_M the
// letter before it is d, which is refused. The extension itself plays no part.
TEST_F(LogListingTest, KindLetterBeforeTheLastDotOfThePath) {
    Bytes log;
    AppendSummary(log, 28860);
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"abc.M.dat", true},       {"a_M.DAT", true},  {"a_M.txt", true},  {"logX.old/abc", true},
        {"old.logs/abc_M", false}, {"a_m.dat", false}, {"abc.dat", false}, {".M", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(List(c.name, log), c.listed) << c.name;
        // A refused name leaves the list as it was.
        EXPECT_EQ(list.rows.empty() || list.rows[0][0] != "old", c.listed) << c.name;
    }
}

// Unlike a refused name, a valid name whose file cannot be opened does empty the list. ListLogFile
// is called directly because the List helper would create the file first.
TEST_F(LogListingTest, UnopenableFilesEmptyTheList) {
    list.rows = {Row{"old"}};
    EXPECT_FALSE(ListLogFile(dir.Path("missing_M.dat").c_str(), list));
    EXPECT_TRUE(list.rows.empty());

    // A folder that carries a log's name has to fail the same way as a missing file.
    std::filesystem::create_directory(dir.Path("folder_M.dat"));
    list.rows = {Row{"old"}};
    EXPECT_FALSE(ListLogFile(dir.Path("folder_M.dat").c_str(), list));
    EXPECT_TRUE(list.rows.empty());
}

// A writer that holds the log locked keeps the listing out.
TEST_F(LogListingTest, LogLockedByAWriterIsRefused) {
    Bytes log;
    AppendSample(log, 1);
    const std::string path = dir.Path("w_X.dat");
    WriteBytes(path, log);
    WriterLock writer(path);
    // Without the lock really held, the refusal below would prove nothing.
    ASSERT_TRUE(writer.Locked());
    EXPECT_FALSE(ListLogFile(path.c_str(), list));
    // Listing the same file once the lock is gone shows that the lock alone caused the refusal.
    writer.Release();
    EXPECT_TRUE(ListLogFile(path.c_str(), list));
    EXPECT_EQ(list.rows.size(), 1u);
}

// A program that takes no lock can still change a log while it is read. The listing keeps
// what it read and says that the log changed; each change here is made as the read begins.
TEST_F(LogListingTest, ChangeDuringTheReadIsFoundOut) {
    Bytes log;
    for (int i = 0; i < 3; ++i) {
        AppendSummary(log, 28800 + 60 * i);
    }
    Bytes other;
    AppendSummary(other, 90000);
    // The change runs at the first read; the other fields are what the listing must then report.
    // The status is expected to be Read in every case, so bChanged is the only sign of a change
    // that leaves rows and tail alike.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        size_t nRows;
        int64_t nTrailing;
        bool bChanged;
    };
    std::vector<Case> cases = {
        {"untouched", [](const std::string&) {}, 3, 0, false},
    };
#ifndef _WIN32  // on Windows nobody may resize, replace or remove a file the listing holds
    cases.push_back({"cut short mid-record",
                     [](const std::string& path) {
                         // Leaves 22 + 5 = 27 bytes: one whole record and 5 trailing bytes.
                         ASSERT_EQ(truncate(path.c_str(), kSummaryRecordSize + 5), 0);
                     },
                     1, 5, true});
    cases.push_back({"emptied",
                     [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, 0, 0,
                     true});
    cases.push_back({"grown",
                     [&](const std::string& path) {
                         // The temporary stream closes at the end of the statement, so the new
                         // record is in the file before the read goes on. It still makes no fourth
                         // row, only the changed flag.
                         std::ofstream(path, std::ios::binary | std::ios::app)
                             .write(reinterpret_cast<const char*>(other.data()),
                                    static_cast<std::streamsize>(other.size()));
                     },
                     3, 0, true});
    cases.push_back({"replaced",
                     [&](const std::string& path) {
                         // The rename puts another file under the name, while the open handle
                         // keeps reading the old one; hence all three old rows.
                         WriteBytes(path + ".next", other);
                         std::filesystem::rename(path + ".next", path);
                     },
                     3, 0, true});
    cases.push_back(
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, 3, 0, true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("live_M.dat");
        WriteBytes(path, log);
        bool bDone = false;
        // Acts on the first read only, since a repeated change would, for example, append the
        // record twice. Returning 0 lets the operation go ahead. The hook refers to locals of this
        // loop pass, so it is cleared before they go out of scope.
        os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
            if (op == os::FileOp::Read && !bDone) {
                bDone = true;
                c.change(path);
            }
            return 0;
        });
        struct Rows final : LogRowSink {
            size_t n = 0;
            void Begin() override { n = 0; }
            void AddRow(const char* const*) override { ++n; }
        } rows;
        const LogOpen result = ListLogRecords(path.c_str(), rows);
        os::SetFileFaultHook(nullptr);
        EXPECT_EQ(result.status, LogOpenStatus::Read);
        EXPECT_EQ(rows.n, c.nRows);
        EXPECT_EQ(result.nRecords, static_cast<int64_t>(c.nRows));
        EXPECT_EQ(result.nTrailingBytes, c.nTrailing);
        EXPECT_EQ(result.bChanged, c.bChanged);
    }
}

// The value texts are those of printf's "%10.2f" for every float bit pattern.
TEST(LogRowTextTest, ValueTextsMatchPrintf) {
    // The fixed seed gives the same patterns on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    // The edges that random bits would rarely hit: both zeros, both infinities, NaNs of either
    // sign, the largest finite values and the smallest subnormal among them.
    std::vector<uint32_t> patterns = {0x00000000, 0x80000000, 0x7F800000, 0xFF800000,
                                      0x7FC00000, 0xFFC00000, 0x7F7FFFFF, 0xFF7FFFFF,
                                      0x00000001, 0x3C23D70A, 0x3BA3D70A, 0x40200000};
    for (int i = 0; i < 200000; ++i) {
        patterns.push_back(rng());
    }
    for (int i = 0; i < 20000; ++i) {  // small magnitudes, where rounding ties live
        // Multiples of a thousandth below 200, where the third decimal decides the rounding. 0.125
        // is exact in binary and so lies exactly halfway between 0.12 and 0.13.
        patterns.push_back(std::bit_cast<uint32_t>(static_cast<float>(rng() % 200000) / 1000.0f));
    }
    uint8_t record[kSummaryRecordSize] = {};
    LogRowTexts row;
    for (uint32_t bits : patterns) {
        const float f = std::bit_cast<float>(bits);
        EncodeSummaryRecord({0, 0, f, f, f, f}, record);
        FormatLogRow(LogKind::Minute, record, false, row);
        // The largest float prints 39 digits before the point; with sign, point, two decimals and
        // terminator that is 44 characters.
        char expected[64];
        if (std::isnan(f)) {
            // C libraries differ on a NaN's sign (Windows' prints none); the listing writes
            // glibc's text everywhere, so that both builds list alike.
            std::snprintf(expected, sizeof expected, "%10s", std::signbit(f) ? "-nan" : "nan");
        } else {
            std::snprintf(expected, sizeof expected, "%10.2f", static_cast<double>(f));
        }
        // Texts 3 and 6 are the first and last of the four value columns, all given the same
        // number.
        ASSERT_STREQ(row.szTexts[3], expected) << std::hex << bits;
        ASSERT_STREQ(row.szTexts[6], expected) << std::hex << bits;
    }
}

// Dates and log times over the whole range agree with the printf formats.
TEST(LogRowTextTest, TimeTextsMatchPrintf) {
    std::mt19937 rng(5);
    uint8_t record[kSampleRecordSize] = {};
    LogRowTexts row;
    for (int i = 0; i < 100000; ++i) {
        // Every 32-bit pattern is a valid log time, so negative ones are drawn as well.
        const auto t = static_cast<int32_t>(rng());
        EncodeSampleRecord({t, 0, 0.0f}, record);
        // The same row object is reused, so leftovers of a longer text would show up in a shorter
        // one.
        FormatLogRow(LogKind::Sample, record, false, row);
        SYSTEMTIME st{};
        // The expected date uses the library's own conversion, so this checks only how the fields
        // are written.
        LogTimeToCalendar(t, st);
        char date[48];  // room for any WORD in each field
        char time[16];
        std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth,
                      st.wDay, st.wHour, st.wMinute, st.wSecond);
        std::snprintf(time, sizeof time, "%d", t);
        ASSERT_STREQ(row.szTexts[0], time);
        ASSERT_STREQ(row.szTexts[1], date);
    }
}

}  // namespace
