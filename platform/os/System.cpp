#include "platform/os/System.h"

DWORD GetVersion() {
    // 6.1: a major version of 5 or more selects the full-size records of the file dialog.
    return 0x0106;
}
