// The removal engine's primitives. Each removes in really-remove mode and only reports in search
// mode (the reallyRemove choice read at the moment of the call), skips what the pass already
// handled, and ends every item with one ReportItem line. None returns an error or throws.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// One outcome line: item is a kind word and a path ("registry key HKEY_..."); an empty detail is
// success. Failure lines add one to g_failedCount. scheduled: a failure line of an item that waits
// for the next restart (also counted in g_pass.scheduledCount).
void ReportItem(std::string item, std::string detail, bool scheduled = false);

// One line of the deep scan: "Found registry key <text>" or "Found registry value <text>" (kind
// "registry key" or "registry value"); never a failure.
void ReportFound(const std::string& kind, const std::string& text);

// The root's name and the path: "HKEY_LOCAL_MACHINE\Software\X"; a path that is empty or begins
// with a backslash is appended directly.
std::string RegistryPathText(RegKey root, const std::string& path);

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
