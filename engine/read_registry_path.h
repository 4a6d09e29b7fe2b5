#pragma once

#include <string>

#include "platform/platform.h"

// The one way the tool reads a folder path from the registry: the value's text, with environment
// references expanded for REG_EXPAND_SZ, or the empty text when the key or value cannot be read or
// is not a string. The two buffers it reads through live for the run and only grow.
std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName);
