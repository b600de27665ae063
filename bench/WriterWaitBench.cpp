// How long a logger that opens its log to append waits at open() while the log is repaired:
// starts `CLI repair LOG` as a child, waits until the child has the log open and then
// DELAY_MS more, so that the repair is under way, opens LOG with O_WRONLY | O_APPEND and
// prints how long that open() took, with the repair's own time and exit status beside it.
// With "int" or "tstp" it sends the repair SIGINT (Ctrl+C) or SIGTSTP (Ctrl+Z) instead and
// prints how long the repair took to give way: to end, or to stop (and it is then
// continued and waited for).
//
// usage: bench-writer-wait CLI LOG [DELAY_MS [write|int|tstp]]    (200, write by default)

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether process pid has the file of st open, by its descriptors in /proc.
bool HasFileOpen(pid_t pid, const struct stat& st) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (!d) {
        return false;
    }
    bool bFound = false;
    while (const dirent* e = readdir(d)) {
        struct stat fd {};
        if (e->d_name[0] != '.' && stat((dir + "/" + e->d_name).c_str(), &fd) == 0 &&
            fd.st_dev == st.st_dev && fd.st_ino == st.st_ino) {
            bFound = true;
            break;
        }
    }
    closedir(d);
    return bFound;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fputs("usage: bench-writer-wait CLI LOG [DELAY_MS [write|int|tstp]]\n", stderr);
        return 2;
    }
    const char* pszCli = argv[1];
    const char* pszLog = argv[2];
    const int nDelayMs = argc >= 4 ? std::atoi(argv[3]) : 200;
    const std::string how = argc == 5 ? argv[4] : "write";
    struct stat st {};
    if (stat(pszLog, &st) != 0) {
        std::perror(pszLog);
        return 1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char szRepair[] = "repair";
    char* childArgv[] = {const_cast<char*>(pszCli), szRepair, const_cast<char*>(pszLog), nullptr};
    const Clock::time_point started = Clock::now();
    pid_t pid = 0;
    const int nSpawnError = posix_spawn(&pid, pszCli, &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawnError != 0) {
        std::fprintf(stderr, "bench-writer-wait: %s: %s\n", pszCli, std::strerror(nSpawnError));
        return 1;
    }

    // The child's start and its open take a few milliseconds; a repair that is over before
    // it is seen with the log open leaves nothing to measure.
    int nStatus = 0;
    while (!HasFileOpen(pid, st)) {
        if (waitpid(pid, &nStatus, WNOHANG) == pid) {
            std::fputs("bench-writer-wait: the repair ended before it was seen at work\n", stderr);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
    const double fKnockAt = MillisecondsSince(started);

    if (how == "int" || how == "tstp") {
        const bool bStop = how == "tstp";
        const Clock::time_point asked = Clock::now();
        kill(pid, bStop ? SIGTSTP : SIGINT);
        if (waitpid(pid, &nStatus, bStop ? WUNTRACED : 0) != pid) {
            std::perror("waitpid");
            return 1;
        }
        const double fGaveWayMs = MillisecondsSince(asked);
        const bool bStopped = WIFSTOPPED(nStatus);
        if (bStopped) {
            kill(pid, SIGCONT);
            waitpid(pid, &nStatus, 0);
        }
        std::printf("%s: gave way in %.1f ms (asked %.0f ms after the start; %s, exit status %d)\n",
                    bStop ? "SIGTSTP" : "SIGINT", fGaveWayMs, fKnockAt,
                    bStopped ? "stopped, then continued to its end" : "ended",
                    WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus));
        return 0;
    }

    const Clock::time_point knocked = Clock::now();
    const int fd = open(pszLog, O_WRONLY | O_APPEND);
    const double fHeldMs = MillisecondsSince(knocked);
    const int nOpenError = errno;
    const bool bRepairRunning = waitpid(pid, &nStatus, WNOHANG) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (bRepairRunning && waitpid(pid, &nStatus, 0) != pid) {
        std::perror("waitpid");
        return 1;
    }
    const double fRepairMs = MillisecondsSince(started);

    std::printf(
        "writer held at open: %.1f ms%s (knocked %.0f ms after the start; the repair took "
        "%.0f ms, %s, exit status %d)\n",
        fHeldMs,
        fd >= 0 ? "" : (std::string(", open failed: ") + std::strerror(nOpenError)).c_str(),
        fKnockAt, fRepairMs,
        bRepairRunning ? "still running when the writer got in" : "over when the writer got in",
        WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus));
    return fd >= 0 ? 0 : 1;
}
