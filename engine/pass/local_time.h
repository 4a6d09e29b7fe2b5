// Local time of a calendar time, for the texts that show it (the log's time stamps, the backup
// folder's name).
#pragma once

#include <cstdint>
#include <ctime>

// The local time of seconds since 1970; false when the C runtime cannot convert it. The Windows
// runtime's 64-bit conversion serves the x86 program too, whose time_t has 32 bits and would end in
// 2038; elsewhere a time outside time_t's range is one that cannot be converted, not a wrapped one.
bool LocalTimeOf(std::int64_t seconds, std::tm* local);
