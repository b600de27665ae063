#include "app/LogSession.h"

#include <cerrno>
#include <new>
#include <utility>

#include "platform/os/Signals.h"

LogSession::LogSession(WorkRunner runWork, Rows rows)
    : m_runWork(std::move(runWork)), m_rows(std::move(rows)) {}

std::optional<LogOpen> LogSession::Open(const CString& strPath) {
    InitTimeBase();
    LogTable::Opened opened;
    const WorkEnd end = m_runWork(Work::Reading, [&](WorkProgress& progress) {
        opened = LogTable::Open(strPath, [&](size_t nRead, size_t nSize) {
            progress.SetDone(nSize > 0 ? static_cast<double>(nRead) / nSize : 1.0);
            return !progress.Cancelled();
        });
    });
    if (end != WorkEnd::Done || opened.status == LogOpenStatus::Stopped) {
        return std::nullopt;
    }
    m_strChosenPath = strPath;
    LogOpen open = opened;
    if (open.status == LogOpenStatus::NoKind) {
        return open;  // no file was looked at: the rows stay
    }
    m_pTable.reset();  // the former table goes with the rows that show it
    if (!m_rows(opened.pTable) || (open.status == LogOpenStatus::Read && !opened.pTable)) {
        opened.pTable.reset();
        open.status = LogOpenStatus::ReadFailed;
        open.nError = ENOMEM;
        open.nRecords = 0;
    }
    m_pTable = std::move(opened.pTable);
    if (open.status != LogOpenStatus::OpenFailed) {
        m_strListedPath = strPath;
    }
    return open;
}

LogSession::Fixed LogSession::FixData() {
    Fixed fixed;
    const CString strPath = m_strChosenPath;
    {
        m_bRepairing = true;
        // Whatever way the repair ends, a stop asked of it is not asked of the next one.
        const struct Ended {
            LogSession& session;
            ~Ended() {
                session.m_bRepairing = false;
                os::ClearStopRequest();
            }
        } ended{*this};
        // The repair reports memory failures itself; a cancel reaches it as a stop request.
        m_runWork(Work::Repairing, [&](WorkProgress&) { fixed.report = RepairLogFile(strPath); });
    }
    if (!RepairReplacedTheLog(fixed.report.status)) {
        return fixed;
    }
    fixed.relisted = Open(strPath);
    if (!fixed.relisted) {
        m_pTable.reset();
        m_rows(nullptr);
        fixed.bNoneShown = true;
    }
    return fixed;
}

int LogSession::WriteRows(OutputBuffer& out, ListingFormat format, RowOrder records,
                          WorkProgress* pProgress) const {
    ListingWriter writer(format, out);
    writer.WriteHeadings();
    // Progress is told, and a cancel looked at, every so many rows.
    constexpr size_t kRowsPerStep = 65536;
    const LogTable* pTable = m_pTable.get();
    const size_t nTotal = records.size();
    size_t nDone = 0;
    LogRowTexts row;
    for (size_t i = 0; i < nTotal; ++i) {
        const uint32_t nRecord = records[i];
        if (pTable == nullptr || nRecord >= pTable->Count()) {
            continue;
        }
        pTable->FormatRow(nRecord, row);
        writer.AddRow(row.pszTexts);
        if (++nDone % kRowsPerStep == 0 && pProgress != nullptr) {
            pProgress->SetDone(static_cast<double>(nDone) / static_cast<double>(nTotal));
            if (pProgress->Cancelled()) {
                return ECANCELED;
            }
        }
    }
    return out.Flush() ? 0 : out.Error();
}

int LogSession::CopyText(RowOrder records, std::string& strText) const {
    int nError = 0;
    const WorkEnd end = m_runWork(Work::Copying, [&](WorkProgress& progress) {
        try {
            // A row's line is some ninety bytes; reserving spares the copies of growth.
            strText.reserve((records.size() + 1) * 96);
            OutputBuffer out(strText);
            nError = WriteRows(out, ListingFormat::Tabs, records, &progress);
        } catch (const std::bad_alloc&) {
            nError = ENOMEM;
        }
    });
    return end == WorkEnd::Done ? nError : ECANCELED;
}

int LogSession::ExportRows(const CString& strPath, ListingFormat format, RowOrder records) const {
    // Written in pieces as the rows are made, never whole in memory.
    int nError = 0;
    const WorkEnd end = m_runWork(Work::Exporting, [&](WorkProgress& progress) {
        nError = WriteFileWhole(
            strPath, [&](OutputBuffer& out) { return WriteRows(out, format, records, &progress); });
    });
    // A cancel that came after the last look at it found the file whole and in place.
    return end == WorkEnd::Refused ? ECANCELED : nError;
}
