// The removal engine's primitives. Each removes in really-remove mode and only reports in search
// mode (the pass mode read at the moment of the call), skips what the pass already
// handled, and ends every item with one ReportItem line. None returns an error or throws.
#pragma once

#include <string>
#include <vector>

#include "engine/lines/report.h"
#include "platform/platform.h"

// What a registry removal says of a key or value that it cannot open or query (one that is not
// there among them): kReport gives it a failure line; kQuiet passes over it without a line, for
// the places a pass visits in case they exist.
enum class OpenFailures { kReport, kQuiet };

void RemoveRegistryValue(RegKey root, const std::string& keyPath, const std::string& valueName,
                         OpenFailures openFailures);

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
                           OpenFailures openFailures);

// RemoveRegistryKeyTree for a key whose parent the caller holds open for full access (parent is
// that handle; parentPath its path below root, for the lines and the handled list).
void RemoveRegistryKeyTreeBelow(RegKey parent, RegKey root, const std::string& parentPath,
                                const std::string& keyName, OpenFailures openFailures);

// Which what-to-remove choice takes a file or folder: a kApplication item (the program's own files
// and folders) goes only with "application files and folders too"; a kInstallerOrShortcut item
// (the installer's files, shortcuts and the folders that held them) goes with either choice.
enum class FileKind { kApplication, kInstallerOrShortcut };

void RemoveFile(const std::string& path, FileKind kind);

void RemoveFolderTree(const std::string& path, FileKind kind);

// Selective cleanup of a shared tree: removes values and subkeys that name a known product code.
// A key that the cleanup empties is removed when its parent's RegistryPathText is one of
// emptyKeyParents (compared with letter case ignored); anywhere else it stays and is reported as
// a preserved empty key. A key whose RegistryPathText is one of skippedKeys is left out of the
// walk, with everything below it.
void RemoveKeyPreserving(RegKey root, const std::string& path, const std::string& name,
                         const std::vector<std::string>& emptyKeyParents,
                         const std::vector<std::string>& skippedKeys = {});
