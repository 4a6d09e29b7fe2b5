// The version text shown in the window title and written into each pass's start line.
#pragma once

#include <cstdint>
#include <string>

// " V%d.%d revision %d" from the fixed file version, then " x64 Edition" when x64Edition.
// haveResource false: empty text. haveFixedRecord false: the suffix alone.
std::string FormatVersionText(bool haveResource, bool haveFixedRecord, std::uint32_t fileVersionMS,
                              std::uint32_t fileVersionLS, bool x64Edition);
