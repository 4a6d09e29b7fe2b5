// Finding the product's application folder from a path to its executable, and from the registry.
#pragma once

#include <string>

#include "platform/platform.h"

// When path ("/" read as "\") ends in "\Quazapp.exe", letter case significant, the folder before
// that name; otherwise the empty text. A path with nothing before the name gives the empty text;
// an executable in a drive root gives the bare drive ("C:").
std::string ProductFolderFromExePath(std::string path);

// Searches the key at path under root and everything below it, depth first, values of a key
// before its subkeys, for the first REG_SZ value whose text names the product's executable, and
// returns that executable's folder; the empty text when there is none. Keys that cannot be opened
// or read are passed over silently. Calls YieldToUi before each value and each subkey.
std::string FindProductFolderInRegistry(RegKey root, const std::string& path);
