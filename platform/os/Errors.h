// Errors are errno values on every platform, so that the program tells them apart (and in
// the same words) wherever it runs; the Windows half of this folder turns Win32's errors
// into them.
#pragma once

#include <cerrno>

// Windows' C library names neither; the numbers are outside the range it uses.
#ifndef ESTALE
#define ESTALE 1116
#endif
#ifndef EDQUOT
#define EDQUOT 1122
#endif
// Where another program's share mode, not a permission, stands in the way (Windows): a
// program reading a file without letting it be deleted keeps it from being replaced, and one
// that shares nothing keeps everybody out, whether it writes or not.
#define EREADERHOLDS 1130
#define EHELDUNSHARED 1131

namespace os {

// The system's words for an error number: strerror in the user's locale on Linux, and
// on Windows the same English words as there, so that messages read alike.
const char* ErrorText(int nError);

}  // namespace os
