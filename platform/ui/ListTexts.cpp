/*
 * Keeps the texts and item data of a list's rows. Each row has a small record that points to a
 * block in a large chunk, where its texts lie end to end, one per column, each closed by a zero; a
 * cell is found by walking past those before it. New blocks go to the end of the last chunk. A
 * changed row is edited there if it was written last, and otherwise written anew, its old block
 * counting as dead until compaction copies the live ones together.
 */
#include "platform/ui/ListTexts.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/os/Memory.h"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// Texts live in chunks of one huge page each: a million rows fill some fifty of them, where
// small pages would cost a fault every 4 KiB of fresh memory.
constexpr size_t kChunkSize = 2 * 1024 * 1024;

// Gives nullptr when memory runs out. std::aligned_alloc wants a size that is a multiple of the
// alignment, which Allocate sees to by rounding up.
char* NewChunk(size_t nSize) {
#ifdef _WIN32
    void* p = _aligned_malloc(nSize, kChunkSize);
#else
    void* p = std::aligned_alloc(kChunkSize, nSize);
#endif
    if (p != nullptr) {
        os::AdviseHugePages(p, nSize);
    }
    return static_cast<char*>(p);
}

}  // namespace

// Memory from _aligned_malloc may only go back through _aligned_free, so this choice must match
// the one in NewChunk.
void ListTexts::ChunkFree::operator()(char* p) const {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

ListTexts::ListTexts() = default;

ListTexts::~ListTexts() = default;

void ListTexts::InsertColumn(int nIndex) {
    if (nIndex < 0 || nIndex > m_nColumns) {
        return;
    }
    // Raised before the loop because RewriteRow takes m_nColumns - 1 as the number of texts the
    // old blocks hold.
    ++m_nColumns;
    try {
        for (int nRow = 0; nRow < RowCount(); ++nRow) {
            RewriteRow(nRow, nIndex, -1, {});
        }
    } catch (const std::bad_alloc&) {
        // Some rows have the new column and some do not: none is kept rather than rows
        // whose texts stand in the wrong columns.
        Clear();
        throw;
    }
}

const char* ListTexts::BlockOf(const Row& row) const {
    return m_chunks[row.nChunk].get() + row.nOffset;
}

// Relies on every block holding exactly m_nColumns zeros, empty cells included; one fewer and the
// walk would run into the next block.
size_t ListTexts::BlockLength(const char* pBlock) const {
    const char* p = pBlock;
    for (int i = 0; i < m_nColumns; ++i) {
        p += std::strlen(p) + 1;
    }
    return static_cast<size_t>(p - pBlock);
}

char* ListTexts::Allocate(size_t nBytes, uint32_t* pChunk, uint32_t* pOffset) {
    if (m_chunks.empty() || m_chunkSizes.back() - m_nUsedInLast < nBytes) {
        // Rounds up to whole chunks: 10 bytes take 2 MiB, and a block of 3 MiB takes 4 MiB. A
        // block never spans two chunks, so what was free in the previous one stays unused.
        const size_t nSize =
            (std::max(kChunkSize, nBytes) + kChunkSize - 1) / kChunkSize * kChunkSize;
        // Room in both vectors is made first, so that nothing can throw between getting the chunk
        // and storing it: it cannot leak, and the two stay equally long.
        m_chunks.reserve(m_chunks.size() + 1);
        m_chunkSizes.reserve(m_chunkSizes.size() + 1);
        char* pChunk = NewChunk(nSize);
        if (pChunk == nullptr) {
            throw std::bad_alloc();
        }
        m_chunks.emplace_back(pChunk);
        m_chunkSizes.push_back(nSize);
        m_nUsedInLast = 0;
    }
    *pChunk = static_cast<uint32_t>(m_chunks.size() - 1);
    *pOffset = static_cast<uint32_t>(m_nUsedInLast);
    m_nLastOffset = m_nUsedInLast;
    m_nUsedInLast += nBytes;
    return m_chunks.back().get() + *pOffset;
}

int ListTexts::AppendRow(std::string_view first) {
    if (m_nColumns < 1 || m_rows.size() >= static_cast<size_t>(INT_MAX)) {
        return -1;
    }
    // With this room made, push_back cannot throw after the block has been taken and counted.
    m_rows.reserve(m_rows.size() + 1);
    // The first text and its zero, then one zero for each further column: "abc" in a list of 4
    // columns takes 3 + 1 + 3 = 7 bytes.
    const size_t nBytes = first.size() + 1 + static_cast<size_t>(m_nColumns - 1);
    Row row{0, 0, 0};
    char* p = Allocate(nBytes, &row.nChunk, &row.nOffset);
    std::memset(p, 0, nBytes);
    std::memcpy(p, first.data(), first.size());
    m_nLiveBytes += nBytes;
    m_rows.push_back(row);
    return static_cast<int>(m_rows.size() - 1);
}

// Shifts the texts behind the cell and writes the new one into the gap. In a row of three columns
// holding "ab" and two empty texts (5 bytes), setting column 1 to "xyz" moves the last zero from
// byte 4 to byte 7, and the row is 8 bytes long. Answers false, with nothing changed, when the row
// is not the last or its chunk is too full.
bool ListTexts::SetTextInPlace(int nRow, int nColumn, std::string_view text) {
    // Only the last row written can grow where it is: the row being appended.
    const Row& row = m_rows[nRow];
    if (row.nChunk + 1 != m_chunks.size() || row.nOffset != m_nLastOffset) {
        return false;
    }
    char* pBlock = m_chunks[row.nChunk].get() + row.nOffset;
    const size_t nOldBytes = m_nUsedInLast - row.nOffset;
    char* pCell = pBlock;
    for (int i = 0; i < nColumn; ++i) {
        pCell += std::strlen(pCell) + 1;
    }
    const size_t nOldLength = std::strlen(pCell);
    const size_t nNewBytes = nOldBytes - nOldLength + text.size();
    if (row.nOffset + nNewBytes > m_chunkSizes.back()) {
        return false;
    }
    char* pSuffix = pCell + nOldLength + 1;
    const size_t nSuffixBytes = static_cast<size_t>(pBlock + nOldBytes - pSuffix);
    std::memmove(pCell + text.size() + 1, pSuffix, nSuffixBytes);
    std::memcpy(pCell, text.data(), text.size());
    pCell[text.size()] = '\0';
    m_nUsedInLast = row.nOffset + nNewBytes;
    m_nLiveBytes = m_nLiveBytes - nOldBytes + nNewBytes;
    return true;
}

// Writes the row again with an empty column put in at nInsertColumn, or with text in nColumn; -1
// leaves either step out. The texts are joined in a separate string first, so the new block may
// overlie the old one.
void ListTexts::RewriteRow(int nRow, int nInsertColumn, int nColumn, std::string_view text) {
    Row& row = m_rows[nRow];
    const char* pOld = BlockOf(row);
    // Texts of the row as they will be; the old block stays readable until copied.
    const int nOldColumns = nInsertColumn >= 0 ? m_nColumns - 1 : m_nColumns;
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<size_t>(m_nColumns));
    const char* p = pOld;
    for (int i = 0; i < nOldColumns; ++i) {
        const size_t nLength = std::strlen(p);
        texts.emplace_back(p, nLength);
        p += nLength + 1;
    }
    const size_t nOldBytes = static_cast<size_t>(p - pOld);
    if (nInsertColumn >= 0) {
        texts.insert(texts.begin() + nInsertColumn, std::string_view{});
    }
    if (nColumn >= 0) {
        texts[nColumn] = text;
    }
    std::string joined;
    for (const auto& t : texts) {
        joined.append(t);
        joined.push_back('\0');
    }
    const size_t nNewBytes = joined.size();
    // The row being filled is normally the last one written: rewrite it where it is.
    const bool bAtEnd = row.nChunk + 1 == m_chunks.size() &&
                        row.nOffset + nOldBytes == m_nUsedInLast &&
                        row.nOffset + nNewBytes <= m_chunkSizes.back();
    uint32_t nChunk = 0;
    uint32_t nOffset = 0;
    char* pNew = nullptr;
    if (bAtEnd) {
        // Giving the row's own space back first makes Allocate hand out the same offset; bAtEnd
        // has made sure that the new length fits.
        m_nUsedInLast = row.nOffset;
        pNew = Allocate(nNewBytes, &nChunk, &nOffset);
    } else {
        pNew = Allocate(nNewBytes, &nChunk, &nOffset);
        // Counted only after Allocate, which may throw: until then the row still points to its old
        // block and the totals still hold.
        m_nDeadBytes += nOldBytes;
    }
    row.nChunk = nChunk;
    row.nOffset = nOffset;
    m_nLiveBytes = m_nLiveBytes - nOldBytes + nNewBytes;
    std::memcpy(pNew, joined.data(), nNewBytes);
}

bool ListTexts::SetText(int nRow, int nColumn, std::string_view text) {
    if (nRow < 0 || nRow >= RowCount() || nColumn < 0 || nColumn >= m_nColumns) {
        return false;
    }
    if (!SetTextInPlace(nRow, nColumn, text)) {
        RewriteRow(nRow, -1, nColumn, text);
        CompactIfWasteful();
    }
    return true;
}

// The view points into a chunk and copies nothing, so it must be used before the texts are changed
// or cleared.
std::string_view ListTexts::Text(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= RowCount() || nColumn < 0 || nColumn >= m_nColumns) {
        return {};
    }
    const char* p = BlockOf(m_rows[nRow]);
    for (int i = 0; i < nColumn; ++i) {
        p += std::strlen(p) + 1;
    }
    return std::string_view(p);
}

bool ListTexts::SetRowData(int nRow, LPARAM lParam) {
    if (nRow < 0 || nRow >= RowCount()) {
        return false;
    }
    m_rows[nRow].lParam = lParam;
    return true;
}

LPARAM ListTexts::RowData(int nRow) const {
    return nRow >= 0 && nRow < RowCount() ? m_rows[nRow].lParam : 0;
}

void ListTexts::Clear() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunkSizes.clear();
    m_nUsedInLast = 0;
    // An offset that no block can have, so no row passes for the last one written.
    m_nLastOffset = SIZE_MAX;
    m_nLiveBytes = 0;
    m_nDeadBytes = 0;
}

// Moves only the records, item data included; the blocks stay where they are. Row i becomes the
// one that stood at order[i].
void ListTexts::Reorder(const std::vector<int>& order) {
    std::vector<Row> rows(m_rows.size());
    for (size_t i = 0; i < order.size() && i < rows.size(); ++i) {
        rows[i] = m_rows[static_cast<size_t>(order[i])];
    }
    m_rows.swap(rows);
}

void ListTexts::CompactIfWasteful() {
    // Both limits must be reached: 3 MiB dead beside 5 MiB live is left alone, 5 beside 5 is
    // compacted. The copying is thus paid for by at least as much space regained.
    if (m_nDeadBytes < kChunkSize || m_nDeadBytes < m_nLiveBytes) {
        return;
    }
    // The rows move only once every block has its new place: without memory for that, the
    // texts stay where they are, waste and all.
    decltype(m_chunks) oldChunks;
    oldChunks.swap(m_chunks);
    std::vector<size_t> oldSizes;
    oldSizes.swap(m_chunkSizes);
    const size_t nOldUsed = m_nUsedInLast;
    const size_t nOldLast = m_nLastOffset;
    m_nUsedInLast = 0;
    try {
        std::vector<Row> moved(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const char* pOld = oldChunks[m_rows[i].nChunk].get() + m_rows[i].nOffset;
            const size_t nBytes = BlockLength(pOld);
            moved[i].lParam = m_rows[i].lParam;
            char* pNew = Allocate(nBytes, &moved[i].nChunk, &moved[i].nOffset);
            std::memcpy(pNew, pOld, nBytes);
        }
        // The old chunks are freed when the function ends, after the rows have stopped pointing
        // into them.
        m_rows.swap(moved);
        m_nDeadBytes = 0;
    } catch (const std::bad_alloc&) {
        // Puts the old chunks and both offsets back together, since m_rows still refers to them;
        // the partly filled new chunks go with the local vectors.
        m_chunks.swap(oldChunks);
        m_chunkSizes.swap(oldSizes);
        m_nUsedInLast = nOldUsed;
        m_nLastOffset = nOldLast;
    }
}
