// Output through one large block, to a C stream (standard output), to a writer of the
// caller's (an exported file, through the file layer) or to a string (the clipboard's
// text): a listing of a million rows is some fifty megabytes, and handing it on field by
// field would cost more than making it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class OutputBuffer {
public:
    static constexpr size_t kCapacity = 1 << 20;

    // Flushes into pFile, which must outlive the buffer.
    explicit OutputBuffer(std::FILE* pFile = stdout);
    // Flushes by appending to strOut, which must outlive the buffer.
    explicit OutputBuffer(std::string& strOut);
    // Flushes through write, which takes all n bytes at p or gives the errno of its failure.
    using Writer = std::function<int(const char* p, size_t n)>;
    explicit OutputBuffer(Writer write);
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Room for at least nBytes at Tail() afterwards; flushes when the block is too full.
    // nBytes must not exceed kCapacity.
    char* Reserve(size_t nBytes);
    char* Tail() { return m_pBlock.get() + m_nUsed; }
    void Commit(char* pNewTail) { m_nUsed = static_cast<size_t>(pNewTail - m_pBlock.get()); }
    void Append(const char* p, size_t n);

    // Forgets what has not been flushed yet.
    void Discard() { m_nUsed = 0; }
    // Hands what is held on and flushes the stream. False, with errno in nError, when any
    // write since the start failed (ENOMEM when the string could not grow); later flushes
    // write nothing more.
    bool Flush();
    int Error() const { return m_nError; }

private:
    void WriteOut();

    std::unique_ptr<char[]> m_pBlock;
    size_t m_nUsed = 0;
    int m_nError = 0;
    std::FILE* m_pFile = nullptr;
    std::string* m_pString = nullptr;
    Writer m_write;
};

// Writes the file at pszPath through a file beside it (pszPath with ".part"), which write
// fills and which replaces pszPath in one step only when write gave 0 and the file was
// flushed and closed well, so that a full disk or a cancel leaves an earlier file as it
// was. Every step goes through the file layer: the path is UTF-8 and may be as long as the
// system takes, on every platform. A new file gets the permissions a new file gets.
// Gives 0, or the errno of the failure (write's own, ENOMEM when it ran out of memory;
// on Windows EREADERHOLDS or EHELDUNSHARED when another program holds the earlier file
// and does not let it be replaced); nothing stays of the part.
int WriteFileWhole(const char* pszPath, const std::function<int(OutputBuffer& out)>& write);
