// Where the removal takes registry items from: the locations the stages read (plan/) and the
// check a restore makes of every registry item against them, so that a restore writes only where
// a removal may take and the two can never drift apart.
//
// Locations are written in the 64-bit view; the stages visit each one in both views
// (plan/registry_views.h), and the check takes a 32-bit copy (a "Wow6432Node" name right after
// "Software" or "Software\Classes", or first below HKEY_CLASSES_ROOT) as the location it copies.
// HKEY_CLASSES_ROOT is checked as HKEY_LOCAL_MACHINE\Software\Classes, which it shows.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// The uninstall entries (stages 2 and 3), each a subkey.
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The installer's per-product registrations (stage 3), each a subkey.
constexpr char kInstallerProductsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products";
// The Windows Installer's machine key: its UserData\<SID> and Managed\<SID> keys hold each user's
// per-user installations (stage 3).
constexpr char kInstallerKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer";
// The installer's folder registrations (stage 6), each a value named by its folder.
constexpr char kInstallerFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
// The Wise installer's repair entries (stage 2), each a subkey; HKEY_LOCAL_MACHINE.
constexpr char kWiseRepairKey[] = "Software\\Wise Solutions\\Wise Installation System\\Repair";

// A key that a stage removes whole, with everything below it: keyName below parentPath.
struct CRemovedKey {
  RegKey root;
  const char* parentPath;
  const char* keyName;
  bool makersKey = false;  // parentPath is the maker's key, which goes too when this was all of it
};

// Removed whole, in this order, by a complete removal (stage 8).
extern const std::vector<CRemovedKey> kSettingsRemovedKeys;
// The product's version keys (HKEY_LOCAL_MACHINE) and the installation bookkeeping values that a
// partial removal takes from each (stage 8).
extern const std::vector<const char*> kVersionKeys;
extern const std::vector<const char*> kBookkeepingValues;
// The system's cached program-list entry and the executable's application registration (stage 7).
extern const std::vector<CRemovedKey> kProgramListCacheKeys;

// The name in a shared tree's emptyKeyParents that stands for every subkey at its place (each
// user's SID below the installer's UserData key).
constexpr char kAnyUser[] = "*";

// A registry tree that the product shares with other programs, cleaned of the values and subkeys
// that name a known product code (stage 4). Keys the cleanup empties are removed only below the
// emptyKeyParents.
struct CSharedTree {
  RegKey root;
  const char* path;
  std::vector<const char*> emptyKeyParents;
};
extern const std::vector<CSharedTree> kSharedInstallerTrees;

// True when a removal may take the key keyPath below root (a restore's "registry key" item and
// the values its section holds), or, with valueName, that value of it (a "registry value" item):
// - at or below a key that a stage removes whole (and the maker's key above the product's);
// - strictly below the uninstall, installer-product and Wise repair keys (their entries), and
//   below the user's own uninstall key (a per-user installation's entry);
// - a value directly in the installer's folder registrations;
// - below a shared tree, when a key name below the tree names a known product
//   (g_run.knownProducts), or the value's name does and its key lies below one of the tree's
//   emptyKeyParents.
// Another user's key HKEY_USERS\<SID>\... is checked as HKEY_CURRENT_USER\..., and the user's
// classes HKEY_USERS\<SID>_Classes\... as HKEY_CLASSES_ROOT\...; nothing else below HKEY_USERS.
// Anything else is refused: a start-up entry under ...\CurrentVersion\Run, a service under
// SYSTEM\CurrentControlSet\Services, any key of another program.
bool IsRegistryRemovalPlace(RegKey root, const std::string& keyPath,
                            const std::string* valueName = nullptr);

// True when the key keyPath lies strictly below one of the shared trees' emptyKeyParents: a key
// that the cleanup removes once it has emptied it (an upgrade code's or a component's key). Its
// restore may bring back only values that IsRegistryRemovalPlace allows in it.
bool IsEmptiedKeyPlace(RegKey root, const std::string& keyPath);
