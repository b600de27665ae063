// Repair of a data log in place: records in time order, summary times moved back to the
// start of their minute, hour or day, one record per time, the former file kept as the
// log's path with ".bak" appended.
#pragma once

#include <cstdint>

#include "datalog/LogFormat.h"
#include "datalog/LogGaps.h"
#include "platform/os/Files.h"
#include "platform/os/Types.h"

enum class RepairStatus {
    Repaired,           // the log's path holds the repaired log, the backup the former one
    NothingToRepair,    // the log is in order already: nothing was written, the backup untouched
    Planned,            // dry run: nothing was written
    NoKind,             // no kind letter in the file's name: left alone
    KindMismatch,       // the letter before the first '.' of the name and the one before the
                        // last '.' of the path are not the same kind letter: left alone
    BackupName,         // the name ends in ".bak": a backup, never repaired as a log
    LinkNotLog,         // a link leads to a file whose own name is not a log of the link's kind
    ForeignLink,        // a link on the way is owned by neither root nor the log's owner
    NameTooLong,        // the path does not fit the system's limits: left alone
    BackupNameTooLong,  // the name is too long to have ".bak" appended: left alone
    PathChanged,        // a folder of the path changed while it was resolved: left alone
    OpenFailed,         // missing, unreadable, locked by a writer, or no regular file
    WriterOpen,         // another program has the log open for writing: left alone
    Busy,               // another repair of this log is running: left alone
    NotOwner,           // the new log could not be given the log's owner and group: left alone
    BackupNotFile,      // the backup's name is taken by a directory or another non-file
    Leftover,           // an interrupted repair left a name that is not the log owner's file
                        // (szLeftover): left alone
    NamesTaken,         // every work name of a family is held by another user's file
                        // (szLeftover, owned by nBlockingOwner): left alone
    MountPoint,         // the log is mounted over its name, which cannot be replaced
    Interrupted,        // a writer opened the log, or the log was replaced, during the repair:
                        // everything was put back as it was
    ReadFailed,         // the contents could not be had whole: nothing written
    TooLarge,           // 2 GiB or more: beyond the record count's range; not read
    NoMemory,           // not enough memory for the log's records (nMemoryNeeded,
                        // nMemoryAvailable when known): nothing written
    Failed,             // a later step failed: the log and its backup are as they were
                        // (see step)
    NotDurable,         // the log was replaced, but the directory could not be synced after it
    NotClean,           // the log was replaced, but a work name (szLeftover) could not be
                        // removed (nError): check shows it, the next repair removes it
    LateKept,           // the log was replaced, but bytes a program wrote into the former log
                        // during the swap could not be taken in: they are kept in szLate,
                        // which no repair replaces
    Stopped,            // asked to stop (StopRequested) before the swap: put back as it was
};

// The step a repair failed at, or what ended it (an Interrupted or a Stopped repair): a
// code, so that the window and the companion each say it in their own language.
enum class RepairStep {
    None,                 // nothing failed
    Open,                 // open the log
    FollowLink,           // a link on the way is another user's
    SettleEarlier,        // settle what an interrupted repair left
    LockLog,              // the exclusive lock on the log
    KeepWritersOut,       // the read lease: a program has the log open for writing
    ReplacedWhileOpened,  // the log's name was given another file while it was opened
    LookAtBackup,         // find out what the backup's name holds
    KeepBackup,           // the backup's name is taken by a non-file
    LookForLeftovers,     // look at the work names for what an interrupted repair left
    TrustLeftover,        // two leftovers of one family: not what one repair leaves
    FindWorkName,         // every work name of a family is somebody else's
    Read,                 // read the log whole
    ShrankWhileRead,      // the log grew shorter while it was read
    Plan,                 // order the records (memory)
    StopRequested,        // asked to stop
    TerminalStop,         // stopped from the terminal (Ctrl+Z)
    WriterKnocked,        // a program opened the log for writing during the repair
    ReplaceImmutable,     // the log is immutable or append-only
    WriteNewLog,          // write the new log
    GiveOwner,            // give the new log the log's owner and group
    LockNewLog,           // lock the new log
    LinkBackup,           // link the former log to the backup's work name
    CopyBackup,           // write a copy of the former log where no link can be made
    NameBackup,           // give that copy the backup's work name
    RenameBackup,         // rename the backup's work name over the backup
    SyncFolder,           // sync the log's folder
    KeepEarlierBackup,    // keep the earlier backup under its work name
    ReplacedBeforeSwap,   // the log's name was given another file before the swap
    FindLogAgain,         // look at the log's name again before the swap
    NameNewLog,           // give the new log its work name
    ReplaceLog,           // put the new log at the log's name
    MadeAnewDuringSwap,   // a program made the log anew between a swap's two steps
    RemoveWorkName,       // remove a work name once the log is replaced
};
// How many RepairStep values there are, for those that walk them all: the last one's value
// plus one.
inline constexpr int kRepairStepCount = static_cast<int>(RepairStep::RemoveWorkName) + 1;

// What a repair did about the names an interrupted repair of the same log left behind.
enum class Recovery {
    None,      // there were none
    Found,     // dry run: found, left for a repair
    Finished,  // that repair had swapped the log in: its leftovers removed
    Undone,    // it had not: the log and the earlier backup put back as they were before it
};

struct RepairReport {
    RepairStatus status = RepairStatus::NoKind;
    int nError = 0;                      // errno of the failure
    RepairStep step = RepairStep::None;  // the step that failed, or what ended the repair
    LogKind kind = LogKind::Sample;
    int64_t nRecordsBefore = 0;      // whole records read
    int64_t nRecordsAfter = 0;       // records written
    int64_t nMoved = 0;              // written records whose time was moved to its period's start
    int64_t nOffPeriod = 0;          // summary records whose time is not at its period's start
    int64_t nOutOfOrder = 0;         // records whose time is below the time of the record before
    int64_t nTrailingBytes = 0;      // bytes after the last whole record, dropped by the repair
    bool bChanges = false;           // the repaired contents differ from the former ones
    bool bWritersUnchecked = false;  // no lease could be had: a writer was not kept out
    uint32_t nLogNames = 1;          // hard links of the log (the backup not counted): the
                                     // others keep the former contents
    Recovery recovery = Recovery::None;
    int nLeftovers = 0;                   // names an interrupted repair left
    char szBackup[kMaxPathBytes] = "";    // where the former contents are kept (beside a
                                          // linked log's target, not beside the link)
    char szLeftover[kMaxPathBytes] = "";  // the leftover that stopped the repair, or the
                                          // work name that could not be removed
    uint32_t nBlockingOwner = 0;          // NamesTaken: the user whose file stands in the way
    uint64_t nMemoryNeeded = 0;           // NoMemory: bytes the repair would need, 0 unknown
    uint64_t nMemoryAvailable = 0;        // NoMemory: bytes the system could give it
    int64_t nLateRecords = 0;             // records a program wrote into the former log during the
                                          // swap, taken into the repaired log
    int64_t nLateBytes = 0;               // LateKept: bytes kept in szLate
    char szLate[kMaxPathBytes] = "";
    // Asked for with bFacts: what the log held as read, before any change.
    bool bFacts = false;     // the facts below were found
    bool bTimes = false;     // there was a record to take times from
    int32_t nFirstTime = 0;  // the earliest and the latest record time
    int32_t nLastTime = 0;
    PeriodGaps gaps;  // missing periods, none for a sample log
};

// Whether a repair that ended so put the repaired log at the log's path: it completed,
// perhaps with something still to say.
bool RepairReplacedTheLog(RepairStatus status);

// Whether the repair takes a file of this name (no folder in it) for a log: the letter
// before its first '.' is a kind letter, the same as the one before its last '.', and it
// does not end in ".bak".
bool IsLogName(LPCSTR pszName);

// The time order of two records: their first four bytes as signed 32-bit log times.
// Returns -1, 0 or 1.
int CompareRecordTimes(const void* pRecord1, const void* pRecord2);

// Repairs the log at pszPath (bDryRun: only works out what a repair would do). After any
// single failure, or a stop of the process at any moment, the path holds a complete log,
// the former or the repaired one, and the former contents are at the path or the backup;
// the next repair of the log finishes or undoes what a stopped one left.
// bFacts: also finds the earliest and the latest time and the missing periods.
RepairReport RepairLogFile(LPCSTR pszPath, bool bDryRun = false, bool bFacts = false);

namespace os {
class Folder;
}
// The same for the log that pszName names in a folder held already (a walk's), never through
// a link: a link at the name is left alone. pszShown is the path that messages and the
// backup's name in the report show it by; way holds the owners of the links that led to the
// folder, judged as those of a path's.
RepairReport RepairLogInFolder(const os::Folder& folder, LPCSTR pszName, LPCSTR pszShown,
                               const os::LinkWalk& way, bool bDryRun = false, bool bFacts = false);
