// A name as the companion prints it, in every line of every command.
#pragma once

#include <cstddef>
#include <string>

// pszName with what could break its line or steer a terminal escaped: a newline as "\n", a
// tab as "\t", other control characters (C0, DEL, and C1 as UTF-8 encodes them) and bytes
// that are not valid UTF-8 as "\xNN", one per byte. Everything else stays as it was, so
// that a name in any language reads as given, and an escaped one can be retyped in a
// shell's $'...' quoting.
std::string PrintableName(const char* pszName);

// The length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the bytes there are
// none: a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF, or a sequence cut short (by the terminating zero too).
size_t Utf8SequenceLength(const unsigned char* p);
