// The listing of a data log: seven texts per record, in file order, handed row by row to
// whatever shows or writes them.
#pragma once

#include <concepts>

#include "datalog/LogColumns.h"
#include "datalog/LogTable.h"
#include "platform/os/Types.h"

// Where a listing's rows go, in file order.
class LogRowSink {
public:
    virtual ~LogRowSink() = default;
    // The log's rows begin: whatever the sink held of an earlier listing goes.
    virtual void Begin() = 0;
    virtual void AddRow(const char* const* ppszTexts) = 0;
};

// Begins the sink's rows and adds one row per whole record, unless the path names no kind
// (NoKind: the sink is not touched). The file is read as LogTable::Open reads it, and closed
// before the first row is made. A sink that throws std::bad_alloc ends the listing there
// (NoMemory, nError ENOMEM: the rows made so far stay); nothing else is caught.
LogOpen ListLogRecords(LPCSTR pszPath, LogRowSink& sink);

// Lists into any list offering DeleteAllRows() and AddRow(seven texts). True when the file
// was opened, whatever its read then gave.
template <class List>
requires(!std::derived_from<List, LogRowSink>) bool ListLogFile(LPCSTR pszPath, List& list) {
    class Adapter final : public LogRowSink {
    public:
        explicit Adapter(List& list) : m_list(list) {}
        void Begin() override { m_list.DeleteAllRows(); }
        void AddRow(const char* const* t) override {
            m_list.AddRow(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
        }

    private:
        List& m_list;
    };
    Adapter adapter(list);
    const LogOpenStatus status = ListLogRecords(pszPath, adapter).status;
    return status != LogOpenStatus::NoKind && status != LogOpenStatus::OpenFailed;
}
