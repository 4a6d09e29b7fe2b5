#pragma once

#include <string>

#include "platform/platform.h"

// The one way the tool reads a folder path from the registry: the value's text, with environment
// references expanded for REG_EXPAND_SZ, or the empty text when the key or value cannot be read or
// is not a string. The two buffers it reads through live for the run and only grow.
std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName);

// As above; when the value or its expansion holds a character that the process's code page
// cannot hold, it gives the empty text and *lossyPath receives the path's lossy form (each such
// character a '?'), fit only to name the item in a line; otherwise *lossyPath is emptied.
std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName, std::string* lossyPath);
