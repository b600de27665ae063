// Repairs among neighbours that do their worst, with real processes and real file systems:
// another user swapping the log's folder for a link, writers knocking around the swap, file
// systems without hard links or an exchange, a stop from the terminal, a stranger's files
// under the work names, names at the length limit. Whatever happens, no file outside the
// log's folder changes, no record a logger wrote is lost, and a refused repair changes
// nothing.
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogFixture.h"
#ifndef _WIN32
#include "PipeSignal.h"
#endif
#include "datalog/LogRepair.h"
#include "platform/os/Files.h"
#include "platform/os/Signals.h"

// Statuses by number in failure messages, rather than as bytes.
[[maybe_unused]] static void PrintTo(RepairStatus status, std::ostream* out) {
    *out << "RepairStatus " << static_cast<int>(status);
}
[[maybe_unused]] static void PrintTo(Recovery recovery, std::ostream* out) {
    *out << "Recovery " << static_cast<int>(recovery);
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// --- Processes -------------------------------------------------------------------------

// A forked process running body (its result is the exit status), killed and reaped when
// the test ends before it did. Children use no test assertions: they report by exit status
// or through shared memory.
class Child {
public:
    explicit Child(const std::function<int()>& body) {
        m_pid = fork();
        if (m_pid == 0) {
            _exit(body());
        }
    }
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }
    // True once it has ended (reaped here).
    bool Ended() {
        if (m_pid > 0 && !m_status) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
            }
        }
        return m_status.has_value();
    }
    // Its exit status, waiting up to the timeout; -1 when it was killed or did not end.
    int Wait(std::chrono::milliseconds timeout = 60s) {
        const auto until = Clock::now() + timeout;
        while (!Ended() && Clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        if (!Ended()) {
            return -1;
        }
        return WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
    }
    void Kill() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGCONT);
            kill(m_pid, SIGKILL);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_status = status;
        }
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// One object of T in memory that a forked child shares with the test.
template <typename T>
class Shared {
public:
    Shared() {
        void* p =
            mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_p = p == MAP_FAILED ? nullptr : new (p) T();
    }
    ~Shared() {
        if (m_p) {
            m_p->~T();
            munmap(m_p, sizeof(T));
        }
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p;
};

// True while pid sits in an open(2) (a writer held at a lease), as /proc tells.
bool InOpen(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long nCall = -1;
    return (in >> nCall) && (nCall == SYS_openat
#ifdef SYS_open
                             || nCall == SYS_open
#endif
                            );
}

// Waits until the writer is held at its open or has ended, at most a few seconds: either
// way it has knocked.
void WaitUntilKnocked(Child& writer) {
    const auto until = Clock::now() + 3s;
    int nSeen = 0;
    while (Clock::now() < until && !writer.Ended()) {
        nSeen = InOpen(writer.Pid()) ? nSeen + 1 : 0;
        if (nSeen >= 3) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// --- Users -----------------------------------------------------------------------------

struct Account {
    uid_t uid;
    gid_t gid;
};

// A user for the tests, made the first time as a system user without a home or a shell and
// kept for later runs (it owns nothing outside the tests' temporary folders). Nothing when
// it can be neither found nor made.
std::optional<Account> TestUser(const char* pszName) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (const passwd* pw = getpwnam(pszName)) {
            return Account{pw->pw_uid, pw->pw_gid};
        }
        // Tests running beside this one may be adding a user at the same moment: /etc/passwd
        // is then locked for a while.
        const std::string command = std::string("useradd --system --no-create-home ") +
                                    "--home-dir /nonexistent --shell /usr/sbin/nologin " + pszName +
                                    " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::this_thread::sleep_for(100ms);
        }
    }
    return std::nullopt;
}

// In a child process: becomes the user for good. False when the system refused.
bool BecomeUser(const Account& user) {
    return setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0;
}

// A repair run by the user in a child process, its report brought back.
RepairReport RepairAs(const std::optional<Account>& user, const std::string& path,
                      bool bDryRun = false) {
    Shared<RepairReport> report;
    Child child([&] {
        if (user && !BecomeUser(*user)) {
            return 1;
        }
        *report = RepairLogFile(path.c_str(), bDryRun);
        return 0;
    });
    child.Wait();
    return *report;
}

// --- Logs and folders ------------------------------------------------------------------

// A minute log of n records whose times run backwards: every repair has work to do.
Bytes MinutesBackwards(int n, int32_t base = LogTimeOf(2024, 3, 15, 2, 0, 0)) {
    Bytes log;
    for (int i = n - 1; i >= 0; --i) {
        AppendSummary(log, base + 60 * i, 0, static_cast<float>(i));
    }
    return log;
}

// A sample log of n records whose times run backwards.
Bytes SamplesBackwards(int n, int32_t base = 1000) {
    Bytes log;
    for (int i = n - 1; i >= 0; --i) {
        AppendSample(log, base + i, 0, static_cast<float>(i));
    }
    return log;
}

std::set<int32_t> TimeSet(const Bytes& log, LogKind kind) {
    const std::vector<int32_t> times = TimesOf(log, kind);
    return {times.begin(), times.end()};
}

bool InTimeOrder(const Bytes& log, LogKind kind) {
    const std::vector<int32_t> times = TimesOf(log, kind);
    return log.size() % static_cast<size_t>(RecordSize(kind)) == 0 &&
           std::adjacent_find(times.begin(), times.end(), std::greater_equal<int32_t>()) ==
               times.end();
}

// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A large file's bytes, read in large pieces (ReadBytes goes byte by byte).
Bytes ReadLarge(const std::string& path) {
    Bytes bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return bytes;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t nAt = 0;
    ssize_t n = 0;
    while (nAt < bytes.size() && (n = read(fd, bytes.data() + nAt, bytes.size() - nAt)) > 0) {
        nAt += static_cast<size_t>(n);
    }
    bytes.resize(nAt);
    close(fd);
    return bytes;
}

// Writes a whole file through a folder's descriptor, never through a path looked up anew.
bool RewriteAt(int folderFd, const char* pszName, const Bytes& bytes) {
    const int fd = openat(folderFd, pszName, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    const bool ok =
        fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        close(fd);
    }
    return ok;
}

// What a name is, to tell afterwards whether anything touched it.
struct NameState {
    bool bExists = false;
    ino_t ino = 0;
    uid_t uid = 0;
    mode_t mode = 0;
    nlink_t nLinks = 0;
    std::string contents;  // a file's bytes, a link's target

    static NameState Of(const std::string& path) {
        NameState state;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            return state;
        }
        state.bExists = true;
        state.ino = st.st_ino;
        state.uid = st.st_uid;
        state.mode = st.st_mode;
        state.nLinks = st.st_nlink;
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            state.contents = std::filesystem::read_symlink(path, ec).string();
        } else if (S_ISREG(st.st_mode)) {
            const Bytes bytes = ReadBytes(path);
            state.contents.assign(bytes.begin(), bytes.end());
        }
        return state;
    }
    bool operator==(const NameState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NameState& s) {
    return out << (s.bExists ? "" : "missing ") << "ino " << s.ino << " uid " << s.uid << " mode "
               << std::oct << s.mode << std::dec << " links " << s.nLinks << " \"" << s.contents
               << "\"";
}

// Appends one sample record the way a simple logger does: open, write, close, no lock.
bool AppendOnce(const std::string& path, int32_t time) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) {
        return false;
    }
    Bytes record;
    AppendSample(record, time, 0, 1.0f);
    const bool ok = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    return close(fd) == 0 && ok;
}

bool Replaced(RepairStatus status) {
    return status == RepairStatus::Repaired || status == RepairStatus::NotDurable ||
           status == RepairStatus::NotClean || status == RepairStatus::LateKept;
}

class RepairHostileTest : public ::testing::Test {
protected:
    TempDir dir;
};

// --- Another user's folder swapped for a link ------------------------------------------

// Root repairs a log in a user's folder while that user swaps the folder for a link to a
// folder of root's, as fast as the kernel lets him. Root's file there has the log's name:
// a repair that looked the path up again after it had judged it would rewrite that file,
// back it up beside it, or leave a work name there.
TEST_F(RepairHostileTest, FolderSwappedForALinkLeadsNoRepairAstray) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    const std::optional<Account> user = TestUser("quarnel-test-u");
    if (!user) {
        GTEST_SKIP() << "no test user quarnel-test-u, and useradd could not make one";
    }
    ASSERT_EQ(chmod(dir.Root().c_str(), 0755), 0);
    const std::string top = dir.Path("top");
    const std::string u = top + "/u";
    const std::string sub = u + "/sub";
    const std::string other = top + "/other";
    const std::string lnk = u + "/lnk";
    for (const std::string& folder : {top, u, sub, other}) {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    }
    ASSERT_EQ(chown(u.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(chown(sub.c_str(), user->uid, user->gid), 0);
    const std::string log = sub + "/stationM.dat";
    const Bytes former = MinutesBackwards(40);
    WriteBytes(log, former);
    ASSERT_EQ(chown(log.c_str(), user->uid, user->gid), 0);
    // Root's file, of the log's name: text that read as a minute log is far out of order.
    const std::string victim = other + "/stationM.dat";
    const std::string text =
        "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
        "bin:x:2:2:bin:/bin:/usr/sbin/nologin\nsys:x:3:3:sys:/dev:/usr/sbin/nologin\n";
    WriteBytes(victim, Bytes(text.begin(), text.end()));
    ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
    const NameState victimBefore = NameState::Of(victim);
    ASSERT_EQ(symlink(other.c_str(), lnk.c_str()), 0);
    ASSERT_EQ(lchown(lnk.c_str(), user->uid, user->gid), 0);
    const int subFd = open(sub.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(subFd, 0);

    Shared<std::atomic<long>> swaps;
    Child swapper([&] {
        if (!BecomeUser(*user)) {
            return 1;
        }
        for (;;) {
            if (renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, lnk.c_str(), RENAME_EXCHANGE) == 0) {
                ++*swaps;
            }
        }
    });
    ASSERT_TRUE(swapper.Started());

    const std::set<RepairStatus> allowed = {
        RepairStatus::Repaired,    RepairStatus::NothingToRepair, RepairStatus::ForeignLink,
        RepairStatus::PathChanged, RepairStatus::Interrupted,     RepairStatus::OpenFailed};
    std::map<RepairStatus, int> counts;
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(RewriteAt(subFd, "stationM.dat", former)) << "round " << round;
        const RepairReport report = RepairLogFile(log.c_str());
        ++counts[report.status];
        EXPECT_TRUE(allowed.count(report.status))
            << "round " << round << ": status " << static_cast<int>(report.status) << " at "
            << static_cast<int>(report.step);
        if (report.status == RepairStatus::Repaired) {
            EXPECT_NE(std::string(report.szBackup).rfind(other + "/", 0), 0u)
                << "round " << round << ": repaired in root's folder";
        }
    }
    swapper.Kill();
    std::ostringstream seen;
    for (const auto& [status, n] : counts) {
        seen << " " << static_cast<int>(status) << " x" << n;
    }
    RecordProperty("statuses", seen.str());
    EXPECT_GT(swaps->load(), 0) << "the folder was never swapped";

    EXPECT_EQ(NamesIn(other), std::vector<std::string>{"stationM.dat"});
    EXPECT_EQ(NameState::Of(victim), victimBefore);
    // The user's folder, wherever it now is, holds the log and its backup, nothing else.
    char szFd[32];
    std::snprintf(szFd, sizeof szFd, "/proc/self/fd/%d", subFd);
    const std::vector<std::string> names = NamesIn(szFd);
    for (const std::string& name : names) {
        EXPECT_TRUE(name == "stationM.dat" || name == "stationM.dat.bak") << name;
    }
    const Bytes after = ReadBytes(std::string(szFd) + "/stationM.dat");
    EXPECT_TRUE(after == former || InTimeOrder(after, LogKind::Minute));
    EXPECT_EQ(TimeSet(after, LogKind::Minute), TimeSet(former, LogKind::Minute));
    close(subFd);
}

// --- Writers around the exchange -------------------------------------------------------

// A repair in a child, held by the file layer's fault point at the exchange and at its
// first call after it; writers start at either moment. A writer that knocks before the
// exchange is held by the lease and opens whichever log the path names when it is let go;
// one after it opens the new log. Either way its record must end in the log, or, when the
// repair says so, in the file it named for what it could not take in.
TEST_F(RepairHostileTest, WritersAroundTheExchangeLoseNoRecord) {
    if (!LeasesWork(dir.Root().string())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    enum class Moment { AtExchange, AfterIt };
    const struct {
        const char* scenario;
        Moment a;
        Moment b;
    } cases[] = {
        {"one knocks before the exchange, one comes after it", Moment::AfterIt, Moment::AtExchange},
        {"both knock before the exchange", Moment::AtExchange, Moment::AtExchange},
        {"both come after the exchange", Moment::AfterIt, Moment::AfterIt},
    };
    const Bytes former = SamplesBackwards(2000);
    const std::string path = dir.Path("w_X.dat");
    for (const auto& c : cases) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        WriteBytes(path, former);
        Signal atExchange, goExchange, afterExchange, goOn;
        Shared<RepairReport> report;
        Child repairer([&] {
            bool bExchange = false;
            bool bAfter = false;
            os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
                if (!bExchange && op == os::FileOp::Exchange) {
                    bExchange = true;
                    atExchange.Give();
                    goExchange.Wait();
                } else if (bExchange && !bAfter) {
                    bAfter = true;
                    afterExchange.Give();
                    goOn.Wait();
                }
                return 0;
            });
            *report = RepairLogFile(path.c_str());
            return 0;
        });
        ASSERT_TRUE(repairer.Started());
        std::vector<std::unique_ptr<Child>> writers;
        const auto StartWriters = [&](Moment moment) {
            const std::pair<Moment, int32_t> planned[] = {{c.a, 5001}, {c.b, 5002}};
            for (const auto& [when, time] : planned) {
                if (when == moment) {
                    const int32_t t = time;
                    writers.push_back(std::make_unique<Child>(
                        [&path, t] { return AppendOnce(path, t) ? 0 : 1; }));
                    WaitUntilKnocked(*writers.back());
                }
            }
        };
        const bool bExchange = atExchange.WaitFor(20000);
        EXPECT_TRUE(bExchange) << c.scenario << ": the repair never came to the exchange";
        StartWriters(Moment::AtExchange);
        goExchange.Give();
        const bool bAfter = afterExchange.WaitFor(20000);
        StartWriters(Moment::AfterIt);
        if (bAfter) {
            goOn.Give();
        }
        EXPECT_EQ(repairer.Wait(), 0) << c.scenario;
        for (auto& writer : writers) {
            EXPECT_EQ(writer->Wait(), 0) << c.scenario << ": a writer could not append";
        }

        std::set<int32_t> kept = TimeSet(ReadBytes(path), LogKind::Sample);
        if (report->status == RepairStatus::LateKept) {
            const std::set<int32_t> late = TimeSet(ReadBytes(report->szLate), LogKind::Sample);
            kept.insert(late.begin(), late.end());
        }
        std::set<int32_t> written = TimeSet(former, LogKind::Sample);
        written.insert({5001, 5002});
        for (int32_t t : written) {
            EXPECT_TRUE(kept.count(t))
                << c.scenario << ": record " << t << " lost; status "
                << static_cast<int>(report->status) << " at " << static_cast<int>(report->step);
        }
        EXPECT_EQ(ReadBytes(path).size() % kSampleRecordSize, 0u) << c.scenario;
        if (Replaced(report->status)) {
            // The former log, and whatever was written into it after it was read.
            const Bytes backup = ReadBytes(path + ".bak");
            EXPECT_TRUE(backup.size() >= former.size() &&
                        std::equal(former.begin(), former.end(), backup.begin()))
                << c.scenario;
        }
        for (const std::string& name : dir.Names()) {
            EXPECT_TRUE(
                name == "w_X.dat" || name == "w_X.dat.bak" ||
                (report->status == RepairStatus::LateKept && name == FileNameOf(report->szLate)))
                << c.scenario << ": " << name << " left";
        }
    }
}

// --- File systems without hard links or an exchange ------------------------------------

// A file system of its own in an image file, mounted in the test's folder and unmounted
// when the test ends, however it ends.
class MountedImage {
public:
    MountedImage() = default;
    ~MountedImage() {
        if (m_bMounted) {
            // A FUSE daemon ends with its mount; the loop device was set to go with it.
            if (umount2(m_mountPoint.c_str(), 0) != 0) {
                umount2(m_mountPoint.c_str(), MNT_DETACH);
            }
        }
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    // Makes a 64 MB image in dir, the file system with mkfs, and mounts it by running mount
    // with the image's loop device and the mount point after it. Returns why it could not,
    // or an empty string.
    std::string Mount(const TempDir& dir, const std::string& mkfs, const std::string& mount) {
        const std::string image = dir.Path("image");
        m_mountPoint = dir.Path("mnt");
        std::filesystem::create_directory(m_mountPoint);
        WriteBytes(image, {});
        std::filesystem::resize_file(image, 64u << 20);
        if (std::system((mkfs + " " + image + " >/dev/null 2>&1").c_str()) != 0) {
            return mkfs + " failed";
        }
        // A FUSE driver run by root asks for a block device.
        const std::string attach = "losetup --find --show " + image + " 2>/dev/null";
        FILE* pipe = popen(attach.c_str(), "r");
        char szDevice[64] = "";
        if (!pipe || !std::fgets(szDevice, sizeof szDevice, pipe)) {
            if (pipe) {
                pclose(pipe);
            }
            return "no loop device";
        }
        pclose(pipe);
        szDevice[std::strcspn(szDevice, "\n")] = '\0';
        const bool bMounted =
            std::system(
                (mount + " " + szDevice + " " + m_mountPoint + " >/dev/null 2>&1").c_str()) == 0;
        // Detached now, the device goes when the file system lets go of it.
        if (std::system(("losetup --detach " + std::string(szDevice) + " 2>/dev/null").c_str()) !=
            0) {
            std::fprintf(stderr, "could not detach %s; it stays\n", szDevice);
        }
        if (!bMounted) {
            return mount + " failed";
        }
        m_bMounted = true;
        return "";
    }
    const std::string& Root() const { return m_mountPoint; }

private:
    std::string m_mountPoint;
    bool m_bMounted = false;
};

struct OtherFileSystem {
    const char* name;
    const char* mkfs;      // a program of that name must be installed
    const char* mount;     // likewise its first word
    const char* kernelFs;  // a file system the kernel must know, or nullptr
};

void PrintTo(const OtherFileSystem& fs, std::ostream* out) {
    *out << fs.name;
}

class RepairOnOtherFileSystemTest : public ::testing::TestWithParam<OtherFileSystem> {
protected:
    TempDir dir;
    MountedImage image;
};

bool ProgramInstalled(const std::string& command) {
    const std::string program = command.substr(0, command.find(' '));
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool KernelKnows(const char* pszFs) {
    std::ifstream in("/proc/filesystems");
    for (std::string line; std::getline(in, line);) {
        if (line.substr(line.find('\t') + 1) == pszFs) {
            return true;
        }
    }
    return false;
}

// A logger that opens the log, appends one record and closes it about every millisecond,
// while repairs run one after another: where the new log can only be renamed over the
// former one, a writer may open the former log in the last moment; its record must still
// end in the log, or in the file a repair named for what it could not take in.
TEST_P(RepairOnOtherFileSystemTest, LoggerLosesNoRecord) {
    const OtherFileSystem& fs = GetParam();
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount " << fs.name;
    }
    if (!ProgramInstalled(fs.mkfs) || !ProgramInstalled(fs.mount)) {
        GTEST_SKIP() << fs.mkfs << " or " << fs.mount << " is not installed";
    }
    if (fs.kernelFs && !KernelKnows(fs.kernelFs)) {
        GTEST_SKIP() << "this kernel has no " << fs.kernelFs;
    }
    if (std::string(fs.kernelFs ? fs.kernelFs : "") == "fuseblk" &&
        access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/fuse";
    }
    const std::string why = image.Mount(dir, fs.mkfs, fs.mount);
    if (!why.empty()) {
        GTEST_SKIP() << "cannot mount " << fs.name << " here: " << why;
    }
    const std::string path = image.Root() + "/live_X.dat";
    WriteBytes(path, SamplesBackwards(50, 100));

    constexpr int kRecords = 1500;
    constexpr int32_t kBase = 10000;
    struct LoggerReport {
        std::atomic<int> nFailed{0};
        std::atomic<int> nFirstError{0};
    };
    Shared<LoggerReport> logger;
    Child writer([&] {
        for (int i = 0; i < kRecords; ++i) {
            // Pairs swapped, so that the log is out of order again and again.
            if (!AppendOnce(path, kBase + (i ^ 1))) {
                int expected = 0;
                logger->nFirstError.compare_exchange_strong(expected, errno);
                ++logger->nFailed;
            }
            // Now and then a pause of up to 60 ms, so that repairs can get as far as the
            // swap, and the next record comes at any step of one.
            usleep(i % 20 == 19 ? 1000 + (i * 7919) % 60000 : 1000);
        }
        return 0;
    });
    ASSERT_TRUE(writer.Started());
    std::map<RepairStatus, int> counts;
    std::set<std::string> lateFiles;
    while (!writer.Ended()) {
        const RepairReport report = RepairLogFile(path.c_str());
        ++counts[report.status];
        if (report.status == RepairStatus::LateKept) {
            lateFiles.insert(report.szLate);
        }
    }
    EXPECT_EQ(writer.Wait(), 0);
    EXPECT_EQ(logger->nFailed.load(), 0)
        << "the logger could not open the log; first error " << logger->nFirstError.load();

    std::set<int32_t> kept = TimeSet(ReadBytes(path), LogKind::Sample);
    for (const std::string& late : lateFiles) {
        const std::set<int32_t> times = TimeSet(ReadBytes(late), LogKind::Sample);
        kept.insert(times.begin(), times.end());
    }
    int nLost = 0;
    for (int i = 0; i < kRecords; ++i) {
        if (!kept.count(kBase + i) && ++nLost <= 10) {
            ADD_FAILURE() << "record " << i << " lost";
        }
    }
    EXPECT_EQ(nLost, 0);
    std::ostringstream seen;
    for (const auto& [status, n] : counts) {
        seen << " " << static_cast<int>(status) << " x" << n;
    }
    RecordProperty("statuses", seen.str());
    EXPECT_GT(counts[RepairStatus::Repaired], 0) << "statuses:" << seen.str();
    const std::set<RepairStatus> allowed = {RepairStatus::Repaired, RepairStatus::NothingToRepair,
                                            RepairStatus::Interrupted, RepairStatus::WriterOpen,
                                            RepairStatus::LateKept};
    for (const auto& [status, n] : counts) {
        EXPECT_TRUE(allowed.count(status)) << "status " << static_cast<int>(status) << " x" << n;
    }
    for (const std::string& name : NamesIn(image.Root())) {
        EXPECT_TRUE(name == "live_X.dat" || name == "live_X.dat.bak" ||
                    lateFiles.count(image.Root() + "/" + name))
            << name << " left";
    }
}

// exFAT through FUSE has neither hard links, nor an exchange, nor unnamed files; vfat has
// the exchange (since Linux 6.0) but no hard links.
INSTANTIATE_TEST_SUITE_P(
    Mounted, RepairOnOtherFileSystemTest,
    ::testing::Values(OtherFileSystem{"exfat", "mkfs.exfat", "mount.exfat-fuse", "fuseblk"},
                      OtherFileSystem{"vfat", "mkfs.vfat", "mount -t vfat", "vfat"}),
    [](const ::testing::TestParamInfo<OtherFileSystem>& info) { return info.param.name; });

// --- A stop from the terminal ------------------------------------------------------------

// Whether /proc/locks lists a lease held by pid.
bool HoldsLease(pid_t pid) {
    std::ifstream in("/proc/locks");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string number, type, state, access;
        long nPid = 0;
        if (fields >> number >> type >> state >> access >> nPid && type == "LEASE" && nPid == pid) {
            return true;
        }
    }
    return false;
}

// Ctrl+Z in the middle of a repair of a large log: a logger that opens the log right after
// it gets in at once, not after the kernel's lease-break time (45 s); the repair puts
// everything back and stops; continued, it starts over from reading the log and completes
// with the logger's record in the repaired log.
TEST_F(RepairHostileTest, StopFromTheTerminalLetsWritersInAndStartsOver) {
    if (!LeasesWork(dir.Root().string())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    // 15 million samples in an order far from their times': seconds of work to repair.
    constexpr int32_t kRecords = 15000000;
    constexpr int32_t kBase = 100000;
    Bytes former(static_cast<size_t>(kRecords) * kSampleRecordSize);
    for (int32_t i = 0; i < kRecords; ++i) {
        const int32_t t = kBase + static_cast<int32_t>((int64_t{i} * 7919) % kRecords);
        EncodeSampleRecord({t, 0, 1.0f},
                           former.data() + static_cast<size_t>(i) * kSampleRecordSize);
    }
    const std::string path = dir.Path("big_X.dat");
    WriteBytes(path, former);
    constexpr int32_t kLate = kBase + kRecords + 5;

    // The repair as the companion runs it, in a job of its own as a shell starts one, so
    // that the stop is its own and not the test's.
    Shared<RepairReport> report;
    Child repairer([&] {
        setpgid(0, 0);
        signal(SIGTSTP, SIG_DFL);
        os::CatchStopRequests();
        *report = RepairLogFile(path.c_str());
        return 0;
    });
    ASSERT_TRUE(repairer.Started());
    const auto until = Clock::now() + 60s;
    while (!HoldsLease(repairer.Pid()) && !repairer.Ended() && Clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(HoldsLease(repairer.Pid())) << "the repair never took its lease";
    std::this_thread::sleep_for(200ms);  // well into reading and ordering the log
    ASSERT_FALSE(repairer.Ended()) << "the repair ended before it could be stopped";
    ASSERT_EQ(kill(repairer.Pid(), SIGTSTP), 0);

    Signal in;
    const auto knocked = Clock::now();
    Child logger([&] {
        const bool ok = AppendOnce(path, kLate);
        in.Give();
        return ok ? 0 : 1;
    });
    const bool bIn = in.WaitFor(5000);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - knocked);
    RecordProperty("writer_waited_ms", std::to_string(waited.count()));
    ASSERT_TRUE(bIn) << "the writer was held at its open after the stop";
    EXPECT_EQ(logger.Wait(), 0);

    // Stopped, with everything put back: the log as it was plus the record, nothing beside.
    bool bStopped = false;
    for (auto stopUntil = Clock::now() + 30s; !bStopped && Clock::now() < stopUntil;) {
        int status = 0;
        const pid_t r = waitpid(repairer.Pid(), &status, WNOHANG | WUNTRACED);
        ASSERT_GE(r, 0);
        ASSERT_FALSE(r == repairer.Pid() && !WIFSTOPPED(status))
            << "the repair ended instead of stopping: status " << status;
        bStopped = r == repairer.Pid();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(bStopped) << "the repair did not stop";
    Bytes withLate = former;
    AppendSample(withLate, kLate, 0, 1.0f);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big_X.dat"});
    EXPECT_TRUE(ReadLarge(path) == withLate) << "the log is not as it was while stopped";

    ASSERT_EQ(kill(repairer.Pid(), SIGCONT), 0);
    EXPECT_EQ(repairer.Wait(120s), 0);
    EXPECT_EQ(report->status, RepairStatus::Repaired)
        << static_cast<int>(report->step) << ", " << std::strerror(report->nError);
    EXPECT_EQ(report->nRecordsBefore, kRecords + 1);
    const Bytes after = ReadLarge(path);
    EXPECT_TRUE(InTimeOrder(after, LogKind::Sample));
    EXPECT_EQ(after.size(), withLate.size());
    const std::vector<int32_t> times = TimesOf(after, LogKind::Sample);
    EXPECT_TRUE(!times.empty() && times.front() == kBase && times.back() == kLate);
    // Read again after the continue: the backup is the log with the writer's record.
    const Bytes backup = ReadLarge(path + ".bak");
    EXPECT_TRUE(backup == withLate) << "the backup has " << backup.size() << " bytes, "
                                    << (backup == former ? "the log before the writer" : "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big_X.dat", "big_X.dat.bak"}));
}

// --- A stranger's files under the work names ---------------------------------------------

// In a folder everybody may write to (sticky, as /tmp), another user has put files under
// the log's work names: a file, a pipe and a link to a file of root's. A repair takes
// further names of its own; it never opens, follows, removes or replaces the stranger's.
// When the stranger holds every name of one family, the repair refuses and names him.
TEST_F(RepairHostileTest, StrangersWorkNamesAreLeftAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as two users";
    }
    const std::optional<Account> a = TestUser("quarnel-test-u");
    const std::optional<Account> b = TestUser("quarnel-test-b");
    if (!a || !b) {
        GTEST_SKIP() << "no test users quarnel-test-u and quarnel-test-b, and useradd could "
                        "not make them";
    }
    ASSERT_EQ(chmod(dir.Root().c_str(), 0755), 0);
    const std::string top = dir.Path("shared");
    ASSERT_EQ(mkdir(top.c_str(), 0777), 0);
    ASSERT_EQ(chmod(top.c_str(), 01777), 0);
    const std::string path = top + "/stationM.dat";
    const Bytes former = MinutesBackwards(30);
    const std::vector<std::string> strangers = {".stationM.dat.new", ".stationM.dat.bak.new",
                                                ".stationM.dat.bak.old"};
    const struct {
        const char* scenario;
        bool bByRoot;
        bool bFamilyTaken;  // the stranger has .stationM.dat.new.1 to .9 as well
    } cases[] = {
        {"the log's owner repairs", false, false},
        {"root repairs", true, false},
        {"the log's owner repairs, every new-log name taken", false, true},
        {"root repairs, every new-log name taken", true, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(top);
        ASSERT_EQ(mkdir(top.c_str(), 0777), 0);
        ASSERT_EQ(chmod(top.c_str(), 01777), 0);
        WriteBytes(path, former);
        ASSERT_EQ(chown(path.c_str(), a->uid, a->gid), 0);
        std::vector<std::string> theirs = strangers;
        if (c.bFamilyTaken) {
            for (int i = 1; i <= 9; ++i) {
                theirs.push_back(".stationM.dat.new." + std::to_string(i));
            }
        }
        // The stranger makes them himself.
        Child stranger([&] {
            if (!BecomeUser(*b)) {
                return 1;
            }
            const std::string text = "the stranger's own";
            for (const std::string& name : theirs) {
                const std::string at = top + "/" + name;
                if (name == ".stationM.dat.bak.new") {
                    if (mkfifo(at.c_str(), 0644) != 0) {
                        return 2;
                    }
                } else if (name == ".stationM.dat.bak.old") {
                    if (symlink("/etc/passwd", at.c_str()) != 0) {
                        return 3;
                    }
                } else {
                    const int fd = open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    if (fd < 0 || write(fd, text.data(), text.size()) < 0 || close(fd) != 0) {
                        return 4;
                    }
                }
            }
            return 0;
        });
        ASSERT_EQ(stranger.Wait(), 0) << c.scenario;
        std::map<std::string, NameState> before;
        for (const std::string& name : theirs) {
            before[name] = NameState::Of(top + "/" + name);
            ASSERT_EQ(before[name].uid, b->uid) << c.scenario << ": " << name;
        }
        const NameState passwdBefore = NameState::Of("/etc/passwd");
        const std::optional<Account> repairer = c.bByRoot ? std::nullopt : a;

        const RepairReport check = RepairAs(repairer, path, /*bDryRun=*/true);
        EXPECT_EQ(check.status, RepairStatus::Planned) << c.scenario;
        EXPECT_NE(check.recovery, Recovery::Found) << c.scenario;

        const RepairReport report = RepairAs(repairer, path);
        std::vector<std::string> expected = theirs;
        expected.push_back("stationM.dat");
        if (c.bFamilyTaken) {
            EXPECT_EQ(report.status, RepairStatus::NamesTaken) << c.scenario;
            const std::string leftover = FileNameOf(report.szLeftover);
            EXPECT_TRUE(std::count(theirs.begin(), theirs.end(), leftover))
                << c.scenario << ": " << report.szLeftover;
            EXPECT_EQ(report.nBlockingOwner, b->uid) << c.scenario;
            EXPECT_EQ(ReadBytes(path), former) << c.scenario;
        } else {
            EXPECT_EQ(report.status, RepairStatus::Repaired)
                << c.scenario << ": " << static_cast<int>(report.step) << ", "
                << std::strerror(report.nError) << " " << report.szLeftover;
            expected.push_back("stationM.dat.bak");
            EXPECT_TRUE(InTimeOrder(ReadBytes(path), LogKind::Minute)) << c.scenario;
            EXPECT_EQ(ReadBytes(path + ".bak"), former) << c.scenario;
            EXPECT_EQ(NameState::Of(path + ".bak").uid, a->uid) << c.scenario;
            EXPECT_EQ(NameState::Of(path).uid, a->uid) << c.scenario;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(top), expected) << c.scenario;
        for (const std::string& name : theirs) {
            EXPECT_EQ(NameState::Of(top + "/" + name), before[name]) << c.scenario << ": " << name;
        }
        EXPECT_EQ(NameState::Of("/etc/passwd"), passwdBefore) << c.scenario;
    }
}

// --- Names at the length limit ---------------------------------------------------------

// A file's name takes at most 255 bytes: ".bak" fits after 251 of them, the hidden work
// names (a dot before, ".bak.new" after) after far fewer, and are shortened. Longer names
// are refused before anything changes; a dry run works on every one.
TEST_F(RepairHostileTest, NamesAtTheLengthLimit) {
    const Bytes former = MinutesBackwards(12);
    for (size_t n = 250; n <= 255; ++n) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        const std::string name = std::string(n - 5, 'a') + "M.dat";
        ASSERT_EQ(name.size(), n);
        const std::string path = dir.Path(name);
        WriteBytes(path, former);

        const RepairReport check = RepairLogFile(path.c_str(), /*bDryRun=*/true);
        EXPECT_EQ(check.status, RepairStatus::Planned) << n;
        EXPECT_TRUE(check.bChanges) << n;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name}) << n;

        // Every other name the repair uses in the folder is hidden and fits.
        std::set<std::string> workNames;
        const std::string folder = dir.Root().string() + "/";
        os::SetFileFaultHook([&](os::FileOp, LPCSTR pszPath) {
            const std::string at = pszPath ? pszPath : "";
            if (at.rfind(folder, 0) == 0 && at.find('/', folder.size()) == std::string::npos) {
                const std::string used = at.substr(folder.size());
                if (used != name && used != name + ".bak") {
                    workNames.insert(used);
                }
            }
            return 0;
        });
        const RepairReport report = RepairLogFile(path.c_str());
        os::SetFileFaultHook(nullptr);
        for (const std::string& used : workNames) {
            EXPECT_TRUE(used.size() <= 255 && used[0] == '.') << n << ": " << used;
        }
        if (n <= 251) {
            EXPECT_FALSE(workNames.empty()) << n;
            EXPECT_EQ(report.status, RepairStatus::Repaired)
                << n << ": " << static_cast<int>(report.step) << ", "
                << std::strerror(report.nError);
            EXPECT_TRUE(InTimeOrder(ReadBytes(path), LogKind::Minute)) << n;
            EXPECT_EQ(ReadBytes(path + ".bak"), former) << n;
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{name, name + ".bak"})) << n;
        } else {
            EXPECT_EQ(report.status, RepairStatus::BackupNameTooLong) << n;
            EXPECT_EQ(ReadBytes(path), former) << n;
            EXPECT_EQ(dir.Names(), std::vector<std::string>{name}) << n;
        }
    }
}

// --- The leftover of a failed clean-up --------------------------------------------------

// The repair has swapped the log in, but the former log's work name cannot be removed: the
// repair says so and names it, check sees it, and the next repair removes it, leaving the
// backup, which is the same file, as it is.
TEST_F(RepairHostileTest, WorkNameLeftByAFailedCleanUpGoesNextTime) {
    const Bytes former = SamplesBackwards(20);
    const std::string path = dir.Path("c_X.dat");
    WriteBytes(path, former);
    const std::string workName = "/.c_X.dat.new";
    int nFailed = 0;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
        const std::string at = pszPath ? pszPath : "";
        if (op == os::FileOp::Delete && nFailed == 0 && at.size() >= workName.size() &&
            at.compare(at.size() - workName.size(), workName.size(), workName) == 0) {
            ++nFailed;
            return EIO;
        }
        return 0;
    });
    const RepairReport report = RepairLogFile(path.c_str());
    os::SetFileFaultHook(nullptr);
    ASSERT_EQ(nFailed, 1) << "the repair never removed its work name";
    EXPECT_EQ(report.status, RepairStatus::NotClean);
    EXPECT_EQ(report.nError, EIO);
    EXPECT_EQ(FileNameOf(report.szLeftover), ".c_X.dat.new");
    EXPECT_TRUE(InTimeOrder(ReadBytes(path), LogKind::Sample));
    EXPECT_EQ(ReadBytes(path + ".bak"), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".c_X.dat.new", "c_X.dat", "c_X.dat.bak"}));

    const RepairReport check = RepairLogFile(path.c_str(), /*bDryRun=*/true);
    EXPECT_EQ(check.status, RepairStatus::Planned);
    EXPECT_EQ(check.recovery, Recovery::Found);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".c_X.dat.new", "c_X.dat", "c_X.dat.bak"}));

    const RepairReport next = RepairLogFile(path.c_str());
    EXPECT_EQ(next.recovery, Recovery::Finished);
    EXPECT_EQ(next.status, RepairStatus::NothingToRepair);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"c_X.dat", "c_X.dat.bak"}));
    EXPECT_EQ(ReadBytes(path + ".bak"), former);
    EXPECT_TRUE(InTimeOrder(ReadBytes(path), LogKind::Sample));
}

// --- The kind letters -------------------------------------------------------------------

// The letter before the first '.' of the file's name and the one before the last '.' of
// the whole path must be the same kind letter: a backup, or a log renamed to keep it
// ("abc_M.old.dat"), is not taken for a log of its first letter's kind.
TEST_F(RepairHostileTest, BothKindLettersMustAgree) {
    const struct {
        const char* path;
        RepairStatus status;
    } cases[] = {
        {"stationM.dat.bak", RepairStatus::KindMismatch},
        {"abc_M.old.dat", RepairStatus::KindMismatch},
        {"abc_X.M.dat", RepairStatus::KindMismatch},
        {"abc_M.dat", RepairStatus::Repaired},
        {"abc_M.M.dat", RepairStatus::Repaired},
        {"logs.X/abc_M.dat", RepairStatus::Repaired},
    };
    const Bytes former = MinutesBackwards(5);
    for (const auto& c : cases) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove_all(dir.Path(name));
        }
        const std::string path = dir.Path(c.path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, former);
        const RepairReport report = RepairLogFile(path.c_str());
        EXPECT_EQ(report.status, c.status) << c.path;
        if (c.status == RepairStatus::Repaired) {
            EXPECT_EQ(report.kind, LogKind::Minute) << c.path;
            EXPECT_EQ(ReadBytes(path + ".bak"), former) << c.path;
        } else {
            EXPECT_EQ(ReadBytes(path), former) << c.path;
            EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << c.path;
        }
    }
}

}  // namespace

#endif  // __linux__
