// What the operating system may tell a process in the middle of a repair, turned into
// results that the repair looks at between its steps.
#pragma once

namespace os {

// From now on a request to stop (Ctrl+C, a terminal hang-up, a polite kill) no longer ends
// the process at once: it is noted, and StopRequested() says so, so that the current step
// can be finished or rolled back first. A terminal's stop (Ctrl+Z, and a background job's
// read or write) still stops the process at once, except while a GiveWayFirst exists.
void CatchStopRequests();
bool StopRequested();
// The program's own request to stop (a cancel in the window), seen as the signals are;
// cleared once the work that was to look at it has ended.
void RequestStop();
void ClearStopRequest();

// While one exists, a terminal's stop (SIGTSTP, SIGTTIN, SIGTTOU) only notes itself, so
// that work that holds other programs out (a repair's lease keeps loggers waiting at their
// open) can let go of them first; PauseRequested() says so, and StopNow() then stops the
// process as the terminal asked. A stop that cannot wait (SIGSTOP) is not seen. Nothing
// changes without CatchStopRequests, nor on Windows, which has no such stop.
class GiveWayFirst {
public:
    GiveWayFirst();
    ~GiveWayFirst();
    GiveWayFirst(const GiveWayFirst&) = delete;
    GiveWayFirst& operator=(const GiveWayFirst&) = delete;
};
bool PauseRequested();
// Stops the process for a noted terminal stop, if any, and returns once it is continued.
// Where several threads hold a GiveWayFirst, the process stops once every one of them has
// come here or let its GiveWayFirst go, so that none holds a writer out through the stop.
void StopNow();

// While one exists, writing past the process's file-size limit makes the write fail with
// EFBIG instead of ending the process, so that the failure path can run.
class FileSizeLimitAsError {
public:
    FileSizeLimitAsError();
    ~FileSizeLimitAsError();
    FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
    FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

private:
    alignas(16) unsigned char m_previous[256];  // the disposition to restore
    bool m_bChanged = false;
};

}  // namespace os
