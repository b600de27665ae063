// LogSession: the log the main window works on, without the window. It knows the log
// chosen and the log listed, holds the table of the listed one, and does the work on them:
// the reading of a log, Fix Data's repair with the relisting of the repaired log, and the
// rows as text for copy and export. The long parts run through the runner the window gives,
// off its thread; what each came to is handed back in the log's terms, for the window to put
// in its own words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datalog/ListingWriter.h"
#include "datalog/LogRepair.h"
#include "datalog/LogTable.h"
#include "datalog/OutputBuffer.h"
#include "listview/RowOrder.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/String.h"

class LogSession {
public:
    // The long work, for the window to name as it runs.
    enum class Work { Reading, Repairing, Copying, Exporting };
    // Runs work off the window's thread and returns when it has ended: RunBackgroundWork in
    // the window, a plain call in a test.
    using WorkRunner =
        std::function<WorkEnd(Work what, const std::function<void(WorkProgress&)>& work)>;
    // Where a listing's rows show (the window's list): shows the table's records (none:
    // null) in file order; false, showing none, when the list could not take them.
    using Rows = std::function<bool(std::shared_ptr<const LogTable> pTable)>;
    // Fix Data's ending: the repair's report, and the repaired log listed again when the
    // repair replaced it. A relisting that was cancelled leaves none listed (bNoneShown),
    // since the rows shown would be the former log's.
    struct Fixed {
        RepairReport report;
        std::optional<LogOpen> relisted;
        bool bNoneShown = false;
    };

    LogSession(WorkRunner runWork, Rows rows);
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;

    // The log the last Browse chose, empty when it chose none.
    const CString& ChosenPath() const { return m_strChosenPath; }
    // The log the rows are of: the last one whose file opened.
    const CString& ListedPath() const { return m_strListedPath; }
    // The records listed; null when none are.
    const std::shared_ptr<const LogTable>& Table() const { return m_pTable; }
    // Fix Data's repair runs: a cancel must also ask it to stop (os::RequestStop).
    bool IsRepairing() const { return m_bRepairing; }

    // A Browse that chose nothing: Fix Data then has no log.
    void ForgetChoice() { m_strChosenPath.Empty(); }
    // Chooses the log at strPath and lists it. Whenever the file was looked at, the rows
    // shown go; when it opened, it becomes the log listed, its records in file order. A log
    // the list could not take is refused whole (ReadFailed, ENOMEM). None when the read was
    // cancelled: then nothing changed, the choice included.
    std::optional<LogOpen> Open(const CString& strPath);
    // Repairs the chosen log and lists it again when the repair replaced it.
    Fixed FixData();

    // The heading line, then one line per record of records in that order, from the table
    // listed. progress, when given, hears how far it got and may stop it (ECANCELED). 0, or
    // the errno of the failure.
    int WriteRows(OutputBuffer& out, ListingFormat format, RowOrder records,
                  WorkProgress* pProgress) const;
    // The text of records, tab-separated as the companion lists them, made off the window's
    // thread: 0, ECANCELED when cancelled or not run, or the errno of the failure.
    int CopyText(RowOrder records, std::string& strText) const;
    // Records in the format (CSV, or the tab text of a copy) into the file at strPath, written
    // aside and renamed over it when whole, so that a failure or a cancel (ECANCELED, also
    // when not run) leaves an earlier file as it was.
    int ExportRows(const CString& strPath, ListingFormat format, RowOrder records) const;

private:
    WorkRunner m_runWork;
    Rows m_rows;
    CString m_strChosenPath;
    CString m_strListedPath;
    std::shared_ptr<const LogTable> m_pTable;
    bool m_bRepairing = false;
};
