// Starting a program on Windows with the C runtime alone, for tests whose sources include
// the file layer's headers and so cannot include <windows.h>.
#pragma once

#ifdef _WIN32

#include <io.h>
#include <process.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/TempFiles.h"

// One argument as the child's CommandLineToArgvW gives it back: _wspawnv joins the
// arguments with spaces and quotes nothing.
inline std::wstring QuotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    size_t nBackslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++nBackslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        quoted.append(c == L'"' ? nBackslashes * 2 + 1 : nBackslashes, L'\\');
        nBackslashes = 0;
        quoted += c;
    }
    quoted.append(nBackslashes * 2, L'\\');
    return quoted + L"\"";
}

// Starts pszProgram with the UTF-8 arguments, its standard streams the given descriptors
// (-1: this process's own), in strWorkDir when given. With bWait, returns its exit status
// (-1 when it could not start); otherwise the process handle for _cwait.
inline intptr_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                             int fdIn, int fdOut, int fdErr, bool bWait,
                             const std::string& strWorkDir = {}) {
    // Made whole first: a program named from the root of the current drive would be looked
    // for on another drive once the working directory moves there.
    const std::wstring path = std::filesystem::absolute(PathOfUtf8(program)).wstring();
    std::vector<std::wstring> quoted = {QuotedArgument(path)};
    for (const std::string& arg : args) {
        quoted.push_back(QuotedArgument(PathOfUtf8(arg).wstring()));
    }
    std::vector<const wchar_t*> argv;
    for (const std::wstring& arg : quoted) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    const int fds[3] = {fdIn, fdOut, fdErr};
    int saved[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        if (fds[i] >= 0) {
            saved[i] = _dup(i);
            _dup2(fds[i], i);  // the copy at 0, 1 or 2 is inherited
        }
    }
    const std::filesystem::path cwd = std::filesystem::current_path();
    if (!strWorkDir.empty()) {
        std::filesystem::current_path(PathOfUtf8(strWorkDir));
    }
    const intptr_t result = _wspawnv(bWait ? _P_WAIT : _P_NOWAIT, path.c_str(), argv.data());
    std::filesystem::current_path(cwd);
    for (int i = 0; i < 3; ++i) {
        if (saved[i] >= 0) {
            _dup2(saved[i], i);
            _close(saved[i]);
        }
    }
    return result;
}

#endif  // _WIN32
