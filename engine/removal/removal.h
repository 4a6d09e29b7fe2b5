// The removal engine's primitives. Each removes in really-remove mode and only reports in search
// mode (the pass mode read at the moment of the call), skips what the pass already
// handled, and ends every item with one ReportItem line. None returns an error or throws.
#pragma once

#include <string>
#include <vector>

#include "engine/lines/report.h"
#include "platform/platform.h"

void RemoveRegistryValue(RegKey root, const std::string& keyPath, const std::string& valueName,
                         bool reportOpenFailures);

// What became of a value handed to RemoveValueOfOpenKey.
enum class ValueTaken {
  kTaken,          // removed (searching: found), its line reported
  kFailed,         // it stays, its failure line reported
  kHandledBefore,  // the pass handled it already: nothing done, no line
};

// RemoveRegistryValue for a value of a key the caller holds open for full access (key, at keyPath
// below root); its line is reported with the key open.
ValueTaken RemoveValueOfOpenKey(RegKey key, RegKey root, const std::string& keyPath,
                                const std::string& valueName);

void RemoveRegistryKeyTree(RegKey root, const std::string& parentPath, const std::string& keyName,
                           bool reportOpenFailures);

// RemoveRegistryKeyTree for a key whose parent the caller holds open for full access (parent is
// that handle; parentPath its path below root, for the lines and the handled list).
void RemoveRegistryKeyTreeBelow(RegKey parent, RegKey root, const std::string& parentPath,
                                const std::string& keyName, bool reportOpenFailures);

void RemoveFile(const std::string& path, bool isAppItem);

void RemoveFolderTree(const std::string& path, bool isAppItem);

// Selective cleanup of a shared tree: removes values and subkeys that name a known product code.
// A key that the cleanup empties is removed when its parent's RegistryPathText is one of
// emptyKeyParents (compared with letter case ignored); anywhere else it stays and is reported as
// a preserved empty key. A key whose RegistryPathText is one of skippedKeys is left out of the
// walk, with everything below it.
void RemoveKeyPreserving(RegKey root, const std::string& path, const std::string& name,
                         const std::vector<std::string>& emptyKeyParents,
                         const std::vector<std::string>& skippedKeys = {});
