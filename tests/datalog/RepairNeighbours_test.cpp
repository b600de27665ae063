// Repairs against what runs beside them: a second repair, a logger holding or appending to
// the log, another user's file, a link, a file that cannot be had whole. Whatever happens,
// a repair either completes with the former contents in the backup or changes nothing.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LogFixture.h"
#ifndef _WIN32
#include "PipeSignal.h"
#endif
#include "datalog/LogRepair.h"
#include "platform/os/Exclusion.h"
#include "platform/os/Files.h"

namespace {

// A sample log of n records, times base+n-1 down to base: every repair has work to do.
Bytes Reversed(int n, int32_t base = 1000) {
    Bytes log;
    for (int i = n - 1; i >= 0; --i) {
        AppendSample(log, base + i, 0, static_cast<float>(i));
    }
    return log;
}

// How many names the file at path has, 0 when it cannot be looked at.
uint32_t NameCount(const std::string& path) {
    os::FileFacts facts;
    return os::GetNameFacts(path.c_str(), facts) ? facts.nLinks : 0;
}

#ifndef _WIN32
std::set<int32_t> TimeSet(const Bytes& log, LogKind kind) {
    const std::vector<int32_t> times = TimesOf(log, kind);
    return {times.begin(), times.end()};
}

int WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends one sample record the way a simple logger does.
bool AppendRecord(int fd, int32_t time) {
    Bytes record;
    AppendSample(record, time, 0, 1.0f);
    return write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
}
#endif

class RepairNeighboursTest : public ::testing::Test {
protected:
    TempDir dir;
};

#ifndef _WIN32
// What runs beside a repair on Linux: leases, fork, root, modes, /proc. The Windows
// counterparts, with real processes, are in RepairWindows_test.cpp.

TEST_F(RepairNeighboursTest, TwoRepairsAtOnceKeepTheOriginal) {
    const Bytes former = Reversed(4000);
    const std::string path = dir.Path("two_X.dat");
    std::set<int> statuses;
    for (int round = 0; round < 40; ++round) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        WriteBytes(path, former);
        Signal go;
        pid_t pids[2];
        for (pid_t& pid : pids) {
            pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                go.Wait();
                _exit(static_cast<int>(RepairLogFile(path.c_str()).status));
            }
        }
        go.Give(2);
        for (pid_t pid : pids) {
            statuses.insert(WaitForChild(pid));
        }
        ASSERT_EQ(ReadBytes(path + ".bak"), former) << "round " << round;
        ASSERT_EQ(TimesOf(ReadBytes(path), LogKind::Sample).size(), 4000u) << "round " << round;
        ASSERT_EQ(dir.Names(), (std::vector<std::string>{"two_X.dat", "two_X.dat.bak"}));
    }
    // The one that came second was refused or found nothing to do; never a second backup.
    for (int status : statuses) {
        EXPECT_TRUE(status == static_cast<int>(RepairStatus::Repaired) ||
                    status == static_cast<int>(RepairStatus::Busy) ||
                    status == static_cast<int>(RepairStatus::NothingToRepair))
            << status;
    }
}

TEST_F(RepairNeighboursTest, WriterHoldingTheLogOpenMakesTheRepairRefuse) {
    if (!LeasesWork(dir.Root().string())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    const Bytes former = Reversed(3);
    const std::string path = dir.Path("held_X.dat");
    WriteBytes(path, former);
    Signal ready;
    Signal go;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);  // no lock, as many loggers
        ready.Give();
        go.Wait();
        _exit(fd >= 0 && AppendRecord(fd, 5000) && close(fd) == 0 ? 0 : 1);
    }
    ready.Wait();
    const RepairReport report = RepairLogFile(path.c_str());
    go.Give();
    ASSERT_EQ(WaitForChild(pid), 0);
    EXPECT_EQ(report.status, RepairStatus::WriterOpen);
    Bytes expected = former;
    AppendSample(expected, 5000, 0, 1.0f);
    EXPECT_EQ(ReadBytes(path), expected);  // the writer's next record is in the log
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"held_X.dat"});
}

// A logger that opens, appends and closes for every record, while repairs run one after
// another: a writer that knocks during a repair is held at its open until the repair has
// given up or is done, so each record lands in the log the path names.
TEST_F(RepairNeighboursTest, AppendingWriterLosesNoRecord) {
    if (!LeasesWork(dir.Root().string())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    const std::string path = dir.Path("live_X.dat");
    WriteBytes(path, Reversed(50, 100));
    constexpr int kRecords = 300;
    constexpr int32_t kBase = 10000;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < kRecords; ++i) {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            // Pairs swapped, so that the log is out of order again and again.
            if (fd < 0 || !AppendRecord(fd, kBase + (i ^ 1)) || close(fd) != 0) {
                _exit(1);
            }
            // Now and then a pause long enough for a repair to complete between records.
            usleep(i % 50 == 49 ? 100000 : 200);
        }
        _exit(0);
    }
    std::map<RepairStatus, int> counts;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        ++counts[RepairLogFile(path.c_str()).status];
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::set<int32_t> times = TimeSet(ReadBytes(path), LogKind::Sample);
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_TRUE(times.count(kBase + i)) << "record " << i << " lost";
    }
    EXPECT_GT(counts[RepairStatus::Repaired], 0);
    for (const auto& [s, n] : counts) {
        EXPECT_TRUE(s == RepairStatus::Repaired || s == RepairStatus::NothingToRepair ||
                    s == RepairStatus::Interrupted || s == RepairStatus::WriterOpen)
            << static_cast<int>(s) << " x" << n;
    }
}

// Root repairing somebody else's log hands the new log back to its owner with everything
// that says who may use it.
TEST_F(RepairNeighboursTest, RootKeepsOwnerModeAttributesAndAccessList) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files away";
    }
    const struct {
        const char* name;
        mode_t mode;
        bool bAccessList;
    } cases[] = {
        {"user_X.dat", 0640, true},
        {"setid_X.dat", 06755, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, Reversed(5));
        ASSERT_EQ(chown(path.c_str(), 12345, 12346), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (setxattr(path.c_str(), "user.station", "north", 5, 0) != 0) {
            GTEST_SKIP() << "no user attributes on this file system";
        }
        if (c.bAccessList) {
            const std::string command = "setfacl -m u:12347:r " + path;
            ASSERT_EQ(std::system(command.c_str()), 0) << "setfacl (package acl) missing?";
        }
        char acl[256];
        const ssize_t nAcl = getxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl);
        struct stat before {};
        stat(path.c_str(), &before);

        ASSERT_EQ(RepairLogFile(path.c_str()).status, RepairStatus::Repaired) << c.name;
        struct stat after {};
        stat(path.c_str(), &after);
        EXPECT_EQ(after.st_uid, 12345u) << c.name;
        EXPECT_EQ(after.st_gid, 12346u) << c.name;
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.name;
        char value[16] = {};
        EXPECT_EQ(getxattr(path.c_str(), "user.station", value, sizeof value), 5) << c.name;
        EXPECT_STREQ(value, "north") << c.name;
        char aclAfter[256];
        const ssize_t nAclAfter =
            getxattr(path.c_str(), "system.posix_acl_access", aclAfter, sizeof aclAfter);
        EXPECT_EQ(nAclAfter, nAcl) << c.name;
        if (nAcl > 0 && nAclAfter == nAcl) {
            EXPECT_EQ(std::memcmp(acl, aclAfter, static_cast<size_t>(nAcl)), 0) << c.name;
        }
    }
}

// The new log is never readable by others, from its creation until it has the log's mode:
// the create asks for no more than 0600, and whatever the repair has open in the log's
// directory while it writes is private.
TEST_F(RepairNeighboursTest, NewLogIsPrivateUntilItHasTheLogsMode) {
    const std::string directory = dir.Root().string();
    for (const bool bUnnamed : {true, false}) {
        const std::string path = dir.Path(bUnnamed ? "u_X.dat" : "n_X.dat");
        WriteBytes(path, Reversed(20));
        chmod(path.c_str(), 0644);
        std::vector<unsigned> modes;
        int nExposed = 0;
        os::SetFileCallHook([&](const os::FileCall& call) {
            if (call.op == os::FileOp::CreateTemp) {
                modes.push_back(call.nMode);
                if (!bUnnamed && call.pszPath == directory) {
                    return EOPNOTSUPP;  // as on a file system without unnamed files
                }
            }
            if (call.op == os::FileOp::Write) {
                for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
                    std::error_code ec;
                    const std::string target = std::filesystem::read_symlink(e.path(), ec);
                    struct stat st {};
                    if (!ec && target.rfind(directory + "/", 0) == 0 && target != path &&
                        stat(e.path().c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
                        ++nExposed;
                    }
                }
            }
            return 0;
        });
        const RepairStatus status = RepairLogFile(path.c_str()).status;
        os::SetFileCallHook(nullptr);
        EXPECT_EQ(status, RepairStatus::Repaired);
        ASSERT_FALSE(modes.empty());
        for (unsigned mode : modes) {
            EXPECT_EQ(mode & ~0600u, 0u) << std::oct << mode;
        }
        EXPECT_EQ(nExposed, 0);
        struct stat st {};
        stat(path.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"n_X.dat", "n_X.dat.bak", "u_X.dat", "u_X.dat.bak"}));
}
#endif

// Logs the repair cannot or must not replace are left exactly as they were, earlier backup
// included, with the reason.
TEST_F(RepairNeighboursTest, RefusalsChangeNothing) {
    const Bytes former = Reversed(10);
    const Bytes earlier = Reversed(2, 50);
    const std::string path = dir.Path("r_X.dat");
    HANDLE hOtherRepair = INVALID_HANDLE_VALUE;
    const struct {
        const char* name;
        std::function<bool()> arrange;  // false: cannot be arranged here, skip
        RepairStatus status;
    } cases[] = {
        {"no memory for the block",
         [&] {
             os::SetFileFaultHook(
                 [](os::FileOp op, LPCSTR) { return op == os::FileOp::Allocate ? ENOMEM : 0; });
             return true;
         },
         RepairStatus::NoMemory},
        {"another repair holds the log",
         [&] {
             hOtherRepair = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
             return hOtherRepair != INVALID_HANDLE_VALUE && os::LockExclusive(hOtherRepair);
         },
         RepairStatus::Busy},
#ifdef _WIN32
        {"the log is read-only",
         [&] {
             std::filesystem::permissions(path, std::filesystem::perms::all,
                                          std::filesystem::perm_options::remove);
             return true;
         },
         RepairStatus::Failed},
#else
        // Only without a lease: with one, the shrinking program would wait for the repair.
        {"the log shrinks while it is read",
         [&] {
             os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
                 if (op == os::FileOp::Lease) {
                     return EACCES;
                 }
                 if (op == os::FileOp::Read) {
                     EXPECT_EQ(truncate(path.c_str(), 15), 0);
                 }
                 return 0;
             });
             return true;
         },
         RepairStatus::Interrupted},
        {"the log is immutable",
         [&] {
             const int fd = open(path.c_str(), O_RDONLY);
             int flags = FS_IMMUTABLE_FL;
             const bool ok = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
             close(fd);
             return ok;
         },
         RepairStatus::Failed},
#endif
    };
    for (const auto& c : cases) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove(dir.Path(name));
        }
        WriteBytes(path, former);
        WriteBytes(path + ".bak", earlier);
        const bool bArranged = c.arrange();
        const RepairReport report = bArranged ? RepairLogFile(path.c_str()) : RepairReport{};
        const Bytes before = c.status == RepairStatus::Interrupted
                                 ? Bytes(former.begin(), former.begin() + 15)  // as shrunk
                                 : former;
        os::SetFileFaultHook(nullptr);
        if (hOtherRepair != INVALID_HANDLE_VALUE) {
            CloseHandle(hOtherRepair);
            hOtherRepair = INVALID_HANDLE_VALUE;
        }
#ifdef _WIN32
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
#else
        const int fd = open(path.c_str(), O_RDONLY);
        int flags = 0;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
        close(fd);
#endif
        if (!bArranged) {
            std::printf("[ SKIPPED  ] %s: cannot be arranged here\n", c.name);
            continue;
        }
        EXPECT_EQ(report.status, c.status) << c.name;
        EXPECT_EQ(ReadBytes(path), before) << c.name;
        EXPECT_EQ(ReadBytes(path + ".bak"), earlier) << c.name;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"r_X.dat", "r_X.dat.bak"})) << c.name;
    }
}

// Logs of 2 GiB and more are refused from their size, before a byte is read.
TEST_F(RepairNeighboursTest, LogTooLargeIsRefusedUnread) {
    const std::string path = dir.Path("big_X.dat");
    WriteBytes(path, {});
    std::filesystem::resize_file(path, 0x80000000u);  // sparse
    std::vector<os::FileOp> ops;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
        ops.push_back(op);
        return 0;
    });
    const RepairStatus status = RepairLogFile(path.c_str()).status;
    os::SetFileFaultHook(nullptr);
    EXPECT_EQ(status, RepairStatus::TooLarge);
    for (os::FileOp op : ops) {
        EXPECT_TRUE(op != os::FileOp::Read && op != os::FileOp::Allocate) << os::FileOpName(op);
    }
}

#ifndef _WIN32
// Symbolic links need a privilege on Windows, and owners are no numbers there.
// A link to a log repairs the file it points to, beside that file, and the link stays a
// link; but only a file whose own name is a log of the link's kind, and only through links
// owned by root or by the file's owner: as root over a user's folder, a user's link must
// not lead the repair to a file that is no log, or that the user could not change.
TEST_F(RepairNeighboursTest, LinksLeadOnlyToLogsOfTheirKindAndTheirOwners) {
    const Bytes former = Reversed(4);
    constexpr uid_t kNobody = 65534;
    const bool bRoot = geteuid() == 0;
    struct Link {
        const char* name;    // relative to the test's directory
        const char* target;  // relative to the link's directory
        uid_t owner;         // of the link itself
    };
    const struct {
        const char* scenario;
        std::vector<Link> links;
        const char* given;  // the path repaired
        const char* file;   // the file it leads to, written before the repair
        uid_t fileOwner;
        RepairStatus status;
    } cases[] = {
        {"a log of the same kind",
         {{"l_X.dat", "real/t_X.dat", 0}},
         "l_X.dat",
         "real/t_X.dat",
         0,
         RepairStatus::Repaired},
        {"no kind letter",
         {{"l_X.dat", "real/passwd", 0}},
         "l_X.dat",
         "real/passwd",
         0,
         RepairStatus::LinkNotLog},
        {"another kind",
         {{"l_X.dat", "real/t_M.dat", 0}},
         "l_X.dat",
         "real/t_M.dat",
         0,
         RepairStatus::LinkNotLog},
        {"a chain judged by its last name",
         {{"l_X.dat", "hop", 0}, {"hop", "real/t_X.dat", 0}},
         "l_X.dat",
         "real/t_X.dat",
         0,
         RepairStatus::Repaired},
        {"a chain ending in no log",
         {{"l_X.dat", "hop_X.dat", 0}, {"hop_X.dat", "real/data.bin", 0}},
         "l_X.dat",
         "real/data.bin",
         0,
         RepairStatus::LinkNotLog},
        {"a linked folder",
         {{"folder", "real", 0}},
         "folder/t_X.dat",
         "real/t_X.dat",
         0,
         RepairStatus::Repaired},
        {"another user's link",
         {{"l_X.dat", "real/t_X.dat", kNobody}},
         "l_X.dat",
         "real/t_X.dat",
         0,
         RepairStatus::ForeignLink},
        {"another user's folder link",
         {{"folder", "real", kNobody}},
         "folder/t_X.dat",
         "real/t_X.dat",
         0,
         RepairStatus::ForeignLink},
        {"the file owner's own link",
         {{"l_X.dat", "real/t_X.dat", kNobody}},
         "l_X.dat",
         "real/t_X.dat",
         kNobody,
         RepairStatus::Repaired},
    };
    for (const auto& c : cases) {
        const bool bOwners =
            c.fileOwner != 0 || std::any_of(c.links.begin(), c.links.end(),
                                            [](const Link& link) { return link.owner != 0; });
        if (bOwners && !bRoot) {
            continue;  // giving files and links away needs root
        }
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove_all(dir.Path(name));
        }
        std::filesystem::create_directory(dir.Path("real"));
        const std::string file = dir.Path(c.file);
        WriteBytes(file, former);
        if (bRoot) {
            ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        }
        for (const Link& link : c.links) {
            std::filesystem::create_symlink(link.target, dir.Path(link.name));
            if (bRoot) {
                ASSERT_EQ(lchown(dir.Path(link.name).c_str(), link.owner, link.owner), 0);
            }
        }
        const RepairReport report = RepairLogFile(dir.Path(c.given).c_str());
        EXPECT_EQ(report.status, c.status) << c.scenario;
        for (const Link& link : c.links) {
            EXPECT_EQ(std::filesystem::read_symlink(dir.Path(link.name)), link.target)
                << c.scenario;
            EXPECT_FALSE(std::filesystem::exists(dir.Path(link.name) + ".bak")) << c.scenario;
        }
        if (c.status == RepairStatus::Repaired) {
            EXPECT_EQ(TimesOf(ReadBytes(file), LogKind::Sample),
                      (std::vector<int32_t>{1000, 1001, 1002, 1003}))
                << c.scenario;
            EXPECT_EQ(ReadBytes(file + ".bak"), former) << c.scenario;
            EXPECT_EQ(std::string(report.szBackup),
                      std::filesystem::canonical(file).string() + ".bak");
        } else {
            EXPECT_EQ(ReadBytes(file), former) << c.scenario;
            EXPECT_FALSE(std::filesystem::exists(file + ".bak")) << c.scenario;
        }
    }
}

}  // namespace

namespace {

// A directory's default access list reaches every new file as its own; the repaired log
// must have the former log's list, here none, or the repair would let others read it.
TEST_F(RepairNeighboursTest, AccessListComesFromTheLogNotTheDirectory) {
    const std::string command = "setfacl -d -m u:65534:rw " + dir.Root().string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "no access lists on this file system (or setfacl missing)";
    }
    const std::string path = dir.Path("acl_X.dat");
    WriteBytes(path, Reversed(5));
    // The file got the directory's list when it was made: take it off, as a log made
    // elsewhere and moved here would have none.
    ASSERT_EQ(removexattr(path.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_EQ(RepairLogFile(path.c_str()).status, RepairStatus::Repaired);
    char acl[256];
    EXPECT_LT(getxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl), 0);
    EXPECT_EQ(errno, ENODATA);
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

// What the backup's name and the work names hold when a repair begins: a name the repair
// would have to destroy, or two leftovers where one stopped repair leaves one, leaves
// everything as it was; a work name that is not a leftover it can trust is somebody else's,
// passed over and never touched; a backup that is the log's own second name ends as a file
// of its own.
TEST_F(RepairNeighboursTest, BackupAndWorkNamesAsFound) {
    const Bytes former = Reversed(6);
    const Bytes other = Reversed(2, 50);
    const std::string path = dir.Path("b_X.dat");
    const std::string bak = path + ".bak";
    const struct {
        const char* scenario;
        std::function<void()> arrange;
        RepairStatus status;
        std::vector<std::string> names;  // afterwards
    } cases[] = {
        {"a directory as the backup",
         [&] { std::filesystem::create_directory(bak); },
         RepairStatus::BackupNotFile,
         {"b_X.dat", "b_X.dat.bak"}},
        {"the backup a hard link of the log",
         [&] { std::filesystem::create_hard_link(path, bak); },
         RepairStatus::Repaired,
         {"b_X.dat", "b_X.dat.bak"}},
        {"a leftover with a name elsewhere",
         [&] {
             WriteBytes(dir.Path("other"), other);
             std::filesystem::create_hard_link(dir.Path("other"), dir.Path(".b_X.dat.bak.old"));
         },
         RepairStatus::Repaired,
         {".b_X.dat.bak.old", "b_X.dat", "b_X.dat.bak", "other"}},
        {"two leftovers of one family",
         [&] {
             WriteBytes(dir.Path(".b_X.dat.new"), other);
             WriteBytes(dir.Path(".b_X.dat.new.1"), other);
         },
         RepairStatus::Leftover,
         {".b_X.dat.new", ".b_X.dat.new.1", "b_X.dat"}},
#ifndef _WIN32  // pipes, and links that need no privilege
        {"a pipe as the backup",
         [&] { mkfifo(bak.c_str(), 0600); },
         RepairStatus::BackupNotFile,
         {"b_X.dat", "b_X.dat.bak"}},
        {"the backup a link to another file",
         [&] {
             WriteBytes(dir.Path("other"), other);
             EXPECT_EQ(symlink("other", bak.c_str()), 0);
         },
         RepairStatus::Repaired,
         {"b_X.dat", "b_X.dat.bak", "other"}},
        {"a link as a leftover",
         [&] {
             WriteBytes(dir.Path("other"), other);
             EXPECT_EQ(symlink("other", dir.Path(".b_X.dat.bak.old").c_str()), 0);
         },
         RepairStatus::Repaired,
         {".b_X.dat.bak.old", "b_X.dat", "b_X.dat.bak", "other"}},
#endif
    };
    for (const auto& c : cases) {
        for (const std::string& name : dir.Names()) {
            std::filesystem::remove_all(dir.Path(name));
        }
        WriteBytes(path, former);
        c.arrange();
        const RepairReport report = RepairLogFile(path.c_str());
        EXPECT_EQ(report.status, c.status) << c.scenario;
        EXPECT_EQ(dir.Names(), c.names) << c.scenario;
        EXPECT_EQ(NameCount(path), 1u) << c.scenario;
        if (c.status == RepairStatus::Repaired) {
            EXPECT_EQ(report.nLogNames, 1u) << c.scenario;
            EXPECT_EQ(ReadBytes(bak), former) << c.scenario;
            EXPECT_FALSE(std::filesystem::is_symlink(bak)) << c.scenario;
            EXPECT_EQ(NameCount(bak), 1u) << c.scenario;
        } else {
            EXPECT_EQ(ReadBytes(path), former) << c.scenario;
        }
        if (std::filesystem::exists(dir.Path("other"))) {
            EXPECT_EQ(ReadBytes(dir.Path("other")), other) << c.scenario;
        }
    }
}

// A log with a second hard link: the repair replaces one name, the other keeps the former
// contents, and the report says so.
TEST_F(RepairNeighboursTest, LogWithASecondNameSaysSo) {
    const Bytes former = Reversed(3);
    const std::string path = dir.Path("h_X.dat");
    WriteBytes(path, former);
    std::filesystem::create_hard_link(path, dir.Path("second"));
    const RepairReport report = RepairLogFile(path.c_str());
    EXPECT_EQ(report.status, RepairStatus::Repaired);
    EXPECT_EQ(report.nLogNames, 2u);
    EXPECT_EQ(ReadBytes(dir.Path("second")), former);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"h_X.dat", "h_X.dat.bak", "second"}));
}

#ifndef _WIN32
// A logger that opens the log while the repair writes the new one gets in at once, not
// after the repair, and the repair gives way: the record is in the log, nothing else
// changed. (How long it waits is measured in the benchmarks.)
TEST_F(RepairNeighboursTest, WriterThatKnocksGetsInAtOnce) {
    if (!LeasesWork(dir.Root().string())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    const Bytes former = Reversed(2000);
    const std::string path = dir.Path("k_X.dat");
    WriteBytes(path, former);
    Signal knock;
    Signal in;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        knock.Wait();
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        const bool ok = fd >= 0 && AppendRecord(fd, 99999) && close(fd) == 0;
        in.Give();
        _exit(ok ? 0 : 1);
    }
    bool bWriterIn = false;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
        if (op == os::FileOp::Write && !bWriterIn) {
            knock.Give();
            // The repair stands still here; a writer held until it ends would never come.
            bWriterIn = in.WaitFor(10000);
        }
        return 0;
    });
    const RepairReport report = RepairLogFile(path.c_str());
    os::SetFileFaultHook(nullptr);
    ASSERT_EQ(WaitForChild(pid), 0);
    EXPECT_TRUE(bWriterIn) << "the writer was held at its open";
    EXPECT_EQ(report.status, RepairStatus::Interrupted);
    Bytes expected = former;
    AppendSample(expected, 99999, 0, 1.0f);
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"k_X.dat"});
}

// Another program renames a file over the log just before the swap (here while the repair
// names its new log): that file is not destroyed; it stays at the path, and the repair gives
// way.
TEST_F(RepairNeighboursTest, FileRenamedOverTheLogAtTheLastMomentStays) {
    const Bytes former = Reversed(5);
    const Bytes theirs = Reversed(3, 7000);
    const std::string path = dir.Path("late_X.dat");
    WriteBytes(path, former);
    WriteBytes(dir.Path("theirs"), theirs);
    Signal go;
    Signal done;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        go.Wait();
        const bool ok = rename(dir.Path("theirs").c_str(), path.c_str()) == 0;
        done.Give();
        _exit(ok ? 0 : 1);
    }
    const std::string newName = dir.Path(".late_X.dat.new");
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
        if (op == os::FileOp::Link && pszPath == newName) {
            go.Give();
            done.Wait();
        }
        return 0;
    });
    const RepairReport report = RepairLogFile(path.c_str());
    os::SetFileFaultHook(nullptr);
    ASSERT_EQ(WaitForChild(pid), 0);
    EXPECT_EQ(report.status, RepairStatus::Interrupted);
    EXPECT_EQ(ReadBytes(path), theirs);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"late_X.dat"});
}

// A log with a file mounted over its name cannot be replaced; the repair says why.
TEST_F(RepairNeighboursTest, MountedLogIsRefused) {
    const std::string path = dir.Path("m_X.dat");
    WriteBytes(path, Reversed(4));
    WriteBytes(dir.Path("source_X.dat"), Reversed(4, 300));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A mount of this process's own, gone with it.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(dir.Path("source_X.dat").c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(100);
        }
        _exit(static_cast<int>(RepairLogFile(path.c_str()).status));
    }
    const int status = WaitForChild(pid);
    if (status == 100) {
        GTEST_SKIP() << "no private mount namespace here (needs root, outside a chroot)";
    }
    EXPECT_EQ(status, static_cast<int>(RepairStatus::MountPoint));
    EXPECT_EQ(ReadBytes(path), Reversed(4));
    EXPECT_EQ(ReadBytes(dir.Path("source_X.dat")), Reversed(4, 300));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"m_X.dat", "source_X.dat"}));
}

#endif

}  // namespace
