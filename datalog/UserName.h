// Who a user number stands for, for the words that name whose file is in a repair's way.
#pragma once

#include <cstdint>
#include <string>

// The login name of the user nUser, or the number as text where the system has no name for
// it. Empty on Windows, whose owners are security identifiers rather than numbers: the
// caller then says "another user".
std::string UserName(uint32_t nUser);
