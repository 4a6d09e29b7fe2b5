#include "engine/folders/own_folders.h"

#include "engine/folders/folder_paths.h"
#include "platform/platform.h"

std::string UntrustedReason(const std::string& path, TrustedOwners owners) {
  PathTrust trust;
  const int error = g_platform->ReadPathTrust(path, &trust);
  if (error == kEnoent) return "it does not exist";
  if (error != 0) return "its security cannot be read (errno " + std::to_string(error) + ")";
  if (trust.isReparsePoint) return "it is a link";
  // Owners matter only where other accounts have fewer rights than the tool: a plain user's run
  // can be changed by that user anyway. Where the file system keeps no owners, links are all
  // there is to see.
  if (!trust.ownersKept || !g_platform->IsElevated()) return std::string();
  const bool account = owners == TrustedOwners::kAdministrativeOrRunningAccount;
  if (!trust.ownerIsAdministrative && !(account && trust.ownerIsRunningAccount)) {
    return account ? "its owner is not SYSTEM, Administrators, TrustedInstaller or the account the "
                     "tool runs as"
                   : "its owner is not SYSTEM, Administrators or TrustedInstaller";
  }
  if (account ? trust.othersThanRunningAccountMayWrite : trust.othersMayWrite) {
    return "another account may write to it";
  }
  return std::string();
}

std::string UntrustedFolderLine(const std::string& folder, const std::string& reason) {
  return "The folder " + folder + " cannot be trusted (" + reason + ")";
}

int MakeOwnFolderWithParents(const std::string& folder) {
  const std::string path = WithoutTrailingSeparators(folder);
  if (IsFolder(path)) return 0;
  int status = g_platform->MakeOwnFolder(path);
  if (status == kEnoent) {
    const std::size_t cut = LastSeparator(path);
    if (cut == std::string::npos || cut == 0) return status;
    if (const int parentStatus = MakeOwnFolderWithParents(path.substr(0, cut))) {
      return parentStatus;
    }
    status = g_platform->MakeOwnFolder(path);
  }
  // A link at the name (even one that leads nowhere) is there: the trust check refuses it.
  if (status == kEexist) {
    std::uint32_t attributes = 0;
    if (IsFolder(path) || (g_platform->GetFileAttributesA(path, &attributes) &&
                           (attributes & kAttrReparsePoint) != 0)) {
      return 0;
    }
    return kEexist;
  }
  return status;
}

std::string PrepareOwnFolder(const std::string& folder, const std::string& what) {
  const std::string path = WithoutTrailingSeparators(folder);
  if (const int error = MakeOwnFolderWithParents(path)) {
    return "Unable to create the " + what + " " + path + " (errno " + std::to_string(error) + ")";
  }
  // A drive's root is named with its separator: "C:" alone is the drive's working directory.
  const std::string named = path.size() == 2 && path[1] == ':' ? path + "\\" : path;
  const std::string reason = UntrustedReason(named);
  return reason.empty() ? std::string() : UntrustedFolderLine(named, reason);
}

bool WrittenByAdministrator(const std::string& backupFolder) {
  if (!g_platform->IsElevated()) return true;
  if (!UntrustedReason(backupFolder, TrustedOwners::kAdministrative).empty()) return false;
  for (const char* name : {"items.txt", "registry.reg"}) {
    const std::string path = backupFolder + "\\" + name;
    PathTrust trust;
    // A missing file is not forged; the restore reports what it cannot read on its own.
    if (g_platform->ReadPathTrust(path, &trust) == kEnoent) continue;
    if (!UntrustedReason(path, TrustedOwners::kAdministrative).empty()) return false;
  }
  return true;
}
