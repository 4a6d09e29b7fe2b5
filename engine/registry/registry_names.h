// The one walk of a registry key's names: its counts, then its subkey names or value names by
// index, read through one buffer that lives for the run, is sized for names in a double-byte code
// page, and only grows.
//
// The names of a level are gathered before the caller touches anything below the key, so that the
// indexes stay stable while the caller removes or descends (as 7-Zip's CKey::EnumKeys does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A key's counts and longest lengths, as RegQueryInfoKeyA reports them: name lengths in
// characters without the terminator, the longest data in bytes.
struct CKeyCounts {
  std::uint32_t subkeys = 0;
  std::uint32_t longestSubkeyName = 0;
  std::uint32_t values = 0;
  std::uint32_t longestValueName = 0;
  std::uint32_t longestData = 0;
};

// RegQueryInfoKeyA on key; its status. *counts is written only on success.
long QueryKeyCounts(RegKey key, CKeyCounts* counts);

// One subkey name (RegEnumKeyExA) or value name (RegEnumValueA, no data) at index, for a key
// whose longest name has longest characters; the call's status. *name is written only on success.
long EnumSubkeyName(RegKey key, std::uint32_t index, std::uint32_t longest, std::string* name);
long EnumValueName(RegKey key, std::uint32_t index, std::uint32_t longest, std::string* name);

// Every subkey name (value name) of key, for each index from 0 up to the count, in index order.
// YieldToUi runs before each index; a name that cannot be read is left out.
std::vector<std::string> GatherSubkeyNames(RegKey key, const CKeyCounts& counts);
std::vector<std::string> GatherValueNames(RegKey key, const CKeyCounts& counts);

// As above, and the lossy forms of the names that the process's code page cannot hold (status
// 1113) go to *notInCodePage, in index order: the caller gives each its line and uses none of
// them to open, read or delete anything.
std::vector<std::string> GatherSubkeyNames(RegKey key, const CKeyCounts& counts,
                                           std::vector<std::string>* notInCodePage);
std::vector<std::string> GatherValueNames(RegKey key, const CKeyCounts& counts,
                                          std::vector<std::string>* notInCodePage);

// Every subkey name (value name) of root\path, opened for reading and closed again before this
// returns; nothing when the key cannot be opened or counted.
std::vector<std::string> SubkeyNamesOf(RegKey root, const std::string& path);
std::vector<std::string> ValueNamesOf(RegKey root, const std::string& path);
