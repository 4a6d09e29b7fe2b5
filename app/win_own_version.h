// The tool's own version text, from the version resource of its executable.
#pragma once

#include <string>

// GetModuleFileNameA (260 characters), GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA with "\" for the fixed record, formatted by FormatVersionText.
std::string ReadOwnVersionText(bool x64Edition);
