#include "tests/cli/CliFixture.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "tests/common/WindowsSpawn.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#ifdef _WIN32
// Removes a capture file the runs made, never a path the caller gave.
void RemoveCapture(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(PathOfUtf8(path), ec);
}
#endif

}  // namespace

#ifdef _WIN32

// The limits and the other user of CliOptions are Linux's; tests that need them run there.
CliRun RunProgram(const char* pszProgram, const std::vector<std::string>& args,
                  const TempDir& scratch, const CliOptions& options) {
    const std::string outPath =
        options.strStdoutPath.empty() ? scratch.Path("cli.stdout") : options.strStdoutPath;
    const std::string errPath = scratch.Path("cli.stderr");
    const auto Create = [](const std::string& path) {
        return _wsopen(PathOfUtf8(path).c_str(),
                       _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                       _S_IREAD | _S_IWRITE);
    };
    const int out = Create(outPath);
    const int err = Create(errPath);
    CliRun run;
    intptr_t status = -1;
    int nSpawnError = 0;
    if (out >= 0 && err >= 0) {
        status = SpawnProgram(pszProgram, args, -1, out, err, /*bWait=*/true, options.strWorkDir);
        nSpawnError = errno;
        run.nExit = status >= 0 && status <= 255 ? static_cast<int>(status) : -1;
    }
    if (out >= 0) {
        _close(out);
    }
    if (err >= 0) {
        _close(err);
    }
    if (options.strStdoutPath.empty()) {
        run.strOut = ReadText(outPath);
        RemoveCapture(outPath);
    }
    run.strErr = ReadText(errPath);
    RemoveCapture(errPath);
    if (run.nExit < 0) {
        // Whatever the test expects failed already; how the child ended tells a crash (an
        // exception code) from a start that failed (-1 with errno).
        std::ostringstream how;
        how << "[the child ended abnormally: status 0x" << std::hex
            << static_cast<unsigned long long>(status) << std::dec << ", errno " << nSpawnError
            << "]";
        run.strErr += how.str();
    }
    return run;
}

#else

CliRun RunProgram(const char* pszProgram, const std::vector<std::string>& args,
                  const TempDir& scratch, const CliOptions& options) {
    // Everything the child needs is made before the fork: after it, only plain system calls.
    const std::string outPath =
        options.strStdoutPath.empty() ? scratch.Path("cli.stdout") : options.strStdoutPath;
    const std::string errPath = scratch.Path("cli.stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pszProgram));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        if (std::strncmp(*p, "LC_", 3) != 0 && std::strncmp(*p, "LANG", 4) != 0) {
            env.emplace_back(*p);
        }
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = options.nStdoutFd >= 0
                            ? options.nStdoutFd
                            : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        if (!options.strWorkDir.empty() && chdir(options.strWorkDir.c_str()) != 0) {
            _exit(127);
        }
        if (options.nFileSizeLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.nFileSizeLimit),
                               static_cast<rlim_t>(options.nFileSizeLimit)};
            // As from a shell: a write past the limit ends the process unless the program
            // itself turns that into a failed write.
            signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.nAddressSpaceLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.nAddressSpaceLimit),
                               static_cast<rlim_t>(options.nAddressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.nUid >= 0 && (setgroups(0, nullptr) != 0 || setgid(options.nUid) != 0 ||
                                  setuid(options.nUid) != 0)) {
            _exit(127);
        }
        if (options.bOwnJob) {
            // A job as a shell with job control starts it: a group of its own, whose parent
            // is in its session, so that a terminal's stop is not discarded as it is for an
            // orphaned group, with the stop's default action back.
            setpgid(0, 0);
            signal(SIGTSTP, SIG_DFL);
        }
        if (options.bTraced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(127);
        }
        execve(pszProgram, argv.data(), envp.data());
        _exit(127);
    }
    if (pid > 0 && options.onStarted) {
        options.onStarted(pid);
    }
    CliRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.nExit = WEXITSTATUS(status);
    }
    if (options.strStdoutPath.empty() && options.nStdoutFd < 0) {
        run.strOut = ReadText(outPath);
        std::remove(outPath.c_str());  // only the capture file: never a path the caller gave
    }
    run.strErr = ReadText(errPath);
    std::remove(errPath.c_str());
    return run;
}

#endif

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}
