#include "platform/os/System.h"
#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

#include <cstring>

#include "platform/os/Errors.h"

DWORD GetVersion() {
    // 6.1: a major version of 5 or more selects the full-size records of the file dialog.
    return 0x0106;
}

namespace os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

const char* ErrorText(int nError) {
    return std::strerror(nError);
}

std::string UserName(uint32_t nUser) {
    // The reentrant lookup, with room grown while the system asks for more: the window asks
    // from its worker thread, and a directory service's entries can be long.
    const long nSuggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(nSuggested > 0 ? static_cast<size_t>(nSuggested) : 1024);
    for (;;) {
        passwd entry{};
        passwd* pFound = nullptr;
        const int nError =
            getpwuid_r(static_cast<uid_t>(nUser), &entry, buffer.data(), buffer.size(), &pFound);
        if (nError == ERANGE && buffer.size() < (size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (nError == 0 && pFound != nullptr && pFound->pw_name != nullptr &&
            pFound->pw_name[0] != '\0') {
            return pFound->pw_name;
        }
        return std::to_string(nUser);
    }
}

}  // namespace os
