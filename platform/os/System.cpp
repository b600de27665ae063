#include "platform/os/System.h"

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

}  // namespace os
